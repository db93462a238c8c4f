// Trimming a picture's plain borders: which rows and columns count as border
// (fully transparent ones, or in an opaque picture those of the top-left
// colour within 8 levels), what is left when nothing or everything is border,
// and the crop made in place against a copy of the same pixels.

#include "convert/trim.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

using picture::RgbaImage;
using platform::RECT;
using Rgba = std::array<std::uint8_t, 4>;

RgbaImage Filled(std::int32_t width, std::int32_t height, Rgba colour)
{
    RgbaImage image;
    image.width = width;
    image.height = height;
    for (std::int32_t i = 0; i < width * height; ++i) {
        image.pixels.insert(image.pixels.end(), colour.begin(), colour.end());
    }
    return image;
}

void Set(RgbaImage& image, std::int32_t x, std::int32_t y, Rgba colour)
{
    std::copy(colour.begin(), colour.end(), image.Pixel(x, y));
}

std::string Show(const RECT& r)
{
    std::ostringstream out;
    out << r.left << "," << r.top << "," << r.right << "," << r.bottom;
    return out.str();
}

constexpr Rgba kClear{0, 0, 0, 0};
constexpr Rgba kCorner{100, 150, 200, 255};
constexpr Rgba kInk{20, 20, 20, 255};

// An opaque 8 x 6 picture of the corner colour with ink at (3, 2) and (5, 3),
// and margin pixels off the corner colour by `off` levels on one channel each.
RgbaImage OpaqueWithMargin(int off)
{
    RgbaImage image = Filled(8, 6, kCorner);
    Set(image, 3, 2, kInk);
    Set(image, 5, 3, kInk);
    Set(image, 7, 5, {kCorner[0], kCorner[1], static_cast<std::uint8_t>(kCorner[2] + off), 255});
    Set(image, 0, 5, {static_cast<std::uint8_t>(kCorner[0] - off), kCorner[1], kCorner[2], 255});
    Set(image, 6, 0, {kCorner[0], static_cast<std::uint8_t>(kCorner[1] + off), kCorner[2], 255});
    return image;
}

TEST(TrimmedBounds, KeepsTheBoundingBoxOfWhatIsNotBorder)
{
    RgbaImage transparent = Filled(9, 7, {255, 255, 255, 0}); // a clear margin of any colour
    Set(transparent, 2, 1, {9, 9, 9, 1});                     // barely visible still counts
    Set(transparent, 6, 4, kInk);
    Set(transparent, 8, 6, {200, 30, 30, 0});

    RgbaImage opaqueLookingMargin = transparent; // with transparency, only alpha 0 is border
    Set(opaqueLookingMargin, 0, 0, kCorner);

    RgbaImage noBorder = Filled(3, 3, kCorner);
    Set(noBorder, 1, 0, kInk);
    Set(noBorder, 0, 2, kInk);
    Set(noBorder, 2, 1, kInk);

    RgbaImage almostAllBorder = Filled(5, 5, kClear);
    Set(almostAllBorder, 4, 4, kInk);

    const struct {
        const char* what;
        RgbaImage picture;
        RECT bounds;
    } cases[] = {
        {"transparent margin of any colour", transparent, {2, 1, 7, 5}},
        {"an opaque corner is content in a picture with transparency", opaqueLookingMargin, {0, 0, 7, 5}},
        {"opaque margin within 8 levels of the corner", OpaqueWithMargin(8), {3, 2, 6, 4}},
        {"opaque margin 9 levels off is content", OpaqueWithMargin(9), {0, 0, 8, 6}},
        {"nothing is border", noBorder, {0, 0, 3, 3}},
        {"one pixel in a corner", almostAllBorder, {4, 4, 5, 5}},
        {"all transparent: left whole", Filled(4, 3, kClear), {0, 0, 4, 3}},
        {"all of the corner colour: left whole", Filled(4, 3, kCorner), {0, 0, 4, 3}},
        {"one pixel", Filled(1, 1, kCorner), {0, 0, 1, 1}},
        {"empty", RgbaImage{}, {0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Show(convert::TrimmedBounds(c.picture)), Show(c.bounds));
    }
}

TEST(Trim, CropsInPlaceToTheSamePixelsAsACopy)
{
    RgbaImage picture = Filled(11, 9, kClear);
    for (std::int32_t y = 2; y < 7; ++y) {
        for (std::int32_t x = 3; x < 10; ++x) {
            Set(picture, x, y, {static_cast<std::uint8_t>(x * 20), static_cast<std::uint8_t>(y * 30), 7, 255});
        }
    }
    const RgbaImage copy = convert::Trimmed(picture);
    convert::Trim(picture);
    ASSERT_EQ(picture.width, 7);
    ASSERT_EQ(picture.height, 5);
    EXPECT_EQ(picture.pixels.size(), std::size_t{7 * 5 * 4});
    for (std::int32_t y = 0; y < 5; ++y) {
        for (std::int32_t x = 0; x < 7; ++x) {
            const std::uint8_t* p = picture.Pixel(x, y);
            EXPECT_EQ(p[0], (x + 3) * 20);
            EXPECT_EQ(p[1], (y + 2) * 30);
        }
    }
    EXPECT_EQ(copy.width, picture.width);
    EXPECT_EQ(copy.height, picture.height);
    EXPECT_EQ(copy.pixels, picture.pixels);
}

} // namespace
