// A JPEG's EXIF orientation through the built converter's smooth paths, the
// picture's own way (Lanczos 3) and the window's way by area, and through its
// own way by nearest pixel (the picture read whole): each of the eight values
// against Pillow's ImageOps.exif_transpose of the same file, resized by the
// same filter. The picture's four quadrants differ, so a wrong turn or mirror
// is tens of levels off; the sides swap for 5 to 8.
//
// Bounds: the DCT reduction before the filter leaves the smooth paths within
// 2 levels of Pillow's filter on the whole picture here; nearest pixel at the
// picture's own size is the same decoding as Pillow's.

#include "tests/cli/jpeg_author_view.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace clitest::jpegview;

constexpr int kSmoothBound = 4;
constexpr int kWholeBound = 1;

TEST(JpegOrientation, EachValueTurnsThePictureAsPillowDoes)
{
    if (!PillowUsable())
        GTEST_SKIP() << "Pillow is not usable at /usr/bin/python3";
    const qvtest::TempFolder folder("jpeg-orientation");
    const struct {
        const char* name;
        std::vector<std::string> arguments;
        const char* pillowFilter;
        int pictureWidth, pictureHeight, size, bound;
    } ways[] = {
        {"own way, Lanczos", {"-b", "none"}, "lanczos", 192, 128, 24, kSmoothBound},
        {"window's way by area", {"-b", "white", "-f", "area"}, "box", 192, 128, 24, kSmoothBound},
        {"own way, nearest", {"-b", "none", "-f", "nearest"}, "nearest", 48, 32, 48, kWholeBound},
    };
    for (const auto& way : ways) {
        for (int orientation = 1; orientation <= 8; ++orientation) {
            SCOPED_TRACE(std::string(way.name) + ", orientation " + std::to_string(orientation));
            const std::string name = "turned" + std::to_string(orientation) + ".jpg";
            ASSERT_TRUE(MakeJpeg(folder, name, way.pictureWidth, way.pictureHeight,
                                 "--orientation " + std::to_string(orientation)));
            // Upright the long side fills the icon, the short one is centred.
            const bool swaps = orientation >= 5;
            const int shortSide = way.size * way.pictureHeight / way.pictureWidth;
            const int band = (way.size - shortSide) / 2;
            const Box box = swaps ? Box{band, 0, band + shortSide, way.size} : Box{0, band, way.size, band + shortSide};
            const Rgba expected =
                AuthorView(folder, name,
                           "--resize " + std::to_string(box.right - box.left) + " " +
                               std::to_string(box.bottom - box.top) + " " + way.pillowFilter);
            std::vector<std::string> arguments = {"-q", "-s", std::to_string(way.size)};
            arguments.insert(arguments.end(), way.arguments.begin(), way.arguments.end());
            const Converted converted = Convert(folder, name, arguments);
            ASSERT_EQ(converted.exitCode, 0) << converted.err;
            const Rgba icon = FirstImage(folder, converted.icon);
            EXPECT_EQ(OpaqueBox(icon), box);
            EXPECT_LE(LargestDifference(icon, box.left, box.top, expected), way.bound);
        }
    }
}

} // namespace
