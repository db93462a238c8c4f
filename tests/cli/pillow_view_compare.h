#pragma once
// An icon image, read back by Pillow, compared with the picture as its author
// saw it by Pillow (a fixture script's PAM file): the colour and orientation
// tests of PNG, BMP, WebP and TIFF pictures.

#include "tests/cli/icon_run.h"
#include "tests/support/pam_image.h"
#include "tests/support/pil_reference.h"

#include <gtest/gtest.h>

#include <vector>

// Pillow's RGBA images of the icon, or a skip when Pillow is not there.
#define QV_RGBA_IMAGES_OR_SKIP(images, folder, icon)                                                           \
    const std::vector<qvtest::PilImage> images = clitest::ImagesByPil(folder, icon);                          \
    ASSERT_FALSE(images.empty());                                                                              \
    if (images.front().status == qvtest::PilImage::Status::Unavailable)                                        \
        GTEST_SKIP() << images.front().message;                                                                \
    ASSERT_EQ(images.front().channels, 4)

namespace clitest {

struct Difference {
    int colour = 0; // largest, where the reference is not fully transparent
    int alpha = 0;  // largest, the bands beside the picture (transparent) included
    double mean = 0; // of the colours compared
};

// How far the icon image is from `reference` placed at (left, top) in it;
// outside the reference the icon must be transparent. Colours compared
// straight, or premultiplied by alpha, where the colour of a nearly
// transparent pixel weighs nothing.
Difference Compare(const qvtest::PilImage& icon, const qvtest::Rgba& reference, int left, int top,
                   bool premultiplied = false);

} // namespace clitest
