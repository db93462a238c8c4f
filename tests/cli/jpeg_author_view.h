#pragma once
// JPEG pictures made by jpeg_author_view.py (colour profiles, orientations),
// Pillow's view of each as its author saw it, and icons made of them by the
// built converter, read back by Pillow: what the JPEG colour and orientation
// tests compare.

#include "tests/support/pam_image.h"
#include "tests/support/temp_folder.h"

#include <cstdint>
#include <string>
#include <vector>

namespace clitest::jpegview {

using qvtest::Rgba;

// Whether /usr/bin/python3 has Pillow with ImageCms.
bool PillowUsable();

// Writes `name` into `folder`: a width x height picture of four shaded
// quadrants, with `how` the options of jpeg_author_view.py make. False, with a
// test failure, when it cannot.
bool MakeJpeg(const qvtest::TempFolder& folder, const std::string& name, int width, int height,
              const std::string& how = "");

// Pillow's view of the picture `name` (with `how`: --stored, --resize W H FILTER).
Rgba AuthorView(const qvtest::TempFolder& folder, const std::string& name, const std::string& how = "");

struct Converted {
    int exitCode = -1;
    std::string err;
    std::vector<std::uint8_t> icon; // the icon file's bytes
};

// The converter run on `name` in `folder` with `arguments`, writing `name`.ico.
Converted Convert(const qvtest::TempFolder& folder, const std::string& name,
                  const std::vector<std::string>& arguments);

// The first image of `icon` as Pillow reads it; empty, with a test failure, when it cannot.
Rgba FirstImage(const qvtest::TempFolder& folder, const std::vector<std::uint8_t>& icon);

// The box of `image`'s pixels that are not fully transparent: left, top, right, bottom (exclusive).
struct Box {
    int left = 0, top = 0, right = 0, bottom = 0;
    bool operator==(const Box&) const = default;
};
Box OpaqueBox(const Rgba& image);

// The largest difference of any colour channel between `reference` and the
// same-sized area of `image` whose top left is (x, y); 256 when it does not fit.
int LargestDifference(const Rgba& image, int x, int y, const Rgba& reference);

} // namespace clitest::jpegview
