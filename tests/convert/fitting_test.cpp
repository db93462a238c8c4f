// Where a picture goes in an N x N icon: the window's equal bands, and the
// converter's own fitting to the nearest pixel; and which one each way uses.

#include "convert/icon_images.h"
#include "convert/icon_pixels.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>

namespace {

using picture::RgbaImage;
using platform::RECT;

// Rectangles are compared as text so a failure prints all four edges of both.
std::string Show(const RECT& r)
{
    std::ostringstream out;
    out << r.left << "," << r.top << "," << r.right << "," << r.bottom;
    return out.str();
}

TEST(OwnFittedRect, RoundsTheShortSideToTheNearestPixelWithTheOddBandPixelAfterIt)
{
    struct Case {
        const char* what;
        std::int32_t width, height, size;
        RECT fitted;
    };
    // Worked case: 300 x 200 at 16 gives 16 x 200 / 300 = 10.67 rows, rounded to 11; the 5 rows
    // left are split 2 above and 3 below, so top 2 and bottom 13. With no rows the empty rectangle
    // sits at half the size, 8.
    const Case cases[] = {
        {"10.67 rows give 11, bands of 2 and 3", 300, 200, 16, {0, 2, 16, 13}},
        {"portrait: 11 columns, bands of 2 and 3", 200, 300, 16, {2, 0, 13, 16}},
        {"2.5 rows round up to 3", 16, 5, 8, {0, 2, 8, 5}},
        {"40.5 rows round up to 41", 192, 108, 72, {0, 15, 72, 56}},
        {"0.016 columns keep 1", 1, 1000, 16, {7, 0, 8, 16}},
        {"0.4 rows keep 1 at an even size too", 400, 10, 16, {0, 7, 16, 8}},
        {"a square fills the icon", 37, 37, 16, {0, 0, 16, 16}},
        {"the largest sides are exact", 2147483647, 2147483646, 2147483647, {0, 0, 2147483647, 2147483646}},
        {"1.4999999993 rows round down to 1", 2147483647, 1073741823, 3, {0, 1, 3, 2}},
        {"no pixels: empty in the middle", 0, 0, 16, {0, 8, 16, 8}},
        {"no rows: empty in the middle", 20, 0, 16, {0, 8, 16, 8}},
        {"no icon: empty", 300, 200, 0, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Show(convert::OwnFittedRect(c.width, c.height, c.size)), Show(c.fitted));
    }
}

// A width x height picture of one opaque colour.
RgbaImage Opaque(std::int32_t width, std::int32_t height)
{
    RgbaImage image;
    image.width = width;
    image.height = height;
    // Every pixel is fully opaque, so any icon pixel below alpha 255 was blended with the
    // transparent margin.
    for (std::int32_t i = 0; i < width * height; ++i)
        image.pixels.insert(image.pixels.end(), {0x20, 0x60, 0xA0, 255});
    return image;
}

// "first..last" of the rows that hold an opaque pixel, "none" when no row does.
std::string OpaqueRows(const RgbaImage& image)
{
    // Both stay -1 until an opaque pixel is seen; only alpha exactly 255 counts, so a row a filter
    // partly blends with the margin is left out.
    std::int32_t first = -1, last = -1;
    for (std::int32_t y = 0; y < image.height; ++y) {
        for (std::int32_t x = 0; x < image.width; ++x) {
            if (image.Pixel(x, y)[3] == 255) {
                first = first < 0 ? y : first;
                last = y;
            }
        }
    }
    return first < 0 ? "none" : std::to_string(first) + ".." + std::to_string(last);
}

TEST(IconPixels, OnWhiteKeepsTheWindowsBandsAndTheOwnWayFitsToTheNearestPixel)
{
    struct Case {
        const char* what;
        std::int32_t width, height, size;
        const char* onWhite;
        const char* own;
    };
    // Rows are inclusive here: the own way's 2..12 is the 11 rows of OwnFittedRect's top 2 and
    // bottom 13, while on white the window's bands give 12 rows, 2..13.
    const Case cases[] = {
        {"300 x 200: 12 rows on white, 11 of its own", 300, 200, 16, "2..13", "2..12"},
        {"16 x 5: 2.5 rows, 2 on white, 3 of its own", 16, 5, 8, "3..4", "2..4"},
        {"a banner at 16", 400, 10, 16, "7..8", "7..7"},
        {"a banner at 15", 400, 10, 15, "7..7", "7..7"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const RgbaImage picture = Opaque(c.width, c.height);
        // Nearest and Lanczos must give the same opaque rows, so where the picture lands does not
        // depend on the filter.
        for (const convert::Filter filter : {convert::Filter::Nearest, convert::Filter::Lanczos}) {
            // The third argument picks the on-white placement when true and the converter's own
            // when false.
            EXPECT_EQ(OpaqueRows(convert::IconPixels(picture, c.size, true, filter)), c.onWhite);
            EXPECT_EQ(OpaqueRows(convert::IconPixels(picture, c.size, false, filter)), c.own);
        }
    }
}

} // namespace
