// Enlarging: a whole number of times on both axes goes by nearest pixel
// whatever the filter, anything else by the filter asked for.

#include "convert/area_scaler.h"
#include "convert/icon_images.h"
#include "convert/resample.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace {

using convert::Filter;
using picture::RgbaImage;

// Every pixel different from its neighbours, some half transparent.
RgbaImage Sprite(std::int32_t width, std::int32_t height)
{
    RgbaImage image;
    image.width = width;
    image.height = height;
    // Red is x times 16 and green y times 16, so for the sides of 16 or less used here no two
    // pixels of a row or column share a colour; blue alternates as a checkerboard and a quarter of
    // the pixels are half transparent, so any blending shows in every channel.
    for (std::int32_t y = 0; y < height; ++y)
        for (std::int32_t x = 0; x < width; ++x)
            image.pixels.insert(image.pixels.end(),
                                {static_cast<std::uint8_t>(x * 16), static_cast<std::uint8_t>(y * 16),
                                 static_cast<std::uint8_t>((x + y) % 2 ? 255 : 0),
                                 static_cast<std::uint8_t>((x * 3 + y) % 4 ? 255 : 128)});
    return image;
}

// Used only to label traces; the final return covers a value outside the four named filters.
const char* NameOf(Filter filter)
{
    switch (filter) {
    case Filter::Nearest: return "nearest";
    case Filter::Area: return "area";
    case Filter::Lanczos: return "lanczos";
    case Filter::Mitchell: return "mitchell";
    }
    return "?";
}

// The order here must match the expected images built in AnyOtherFactorGoesByTheFilter, which are
// indexed alongside it; Nearest is left out because blocks of source pixels are what it gives
// anyway.
constexpr Filter kSmooth[] = {Filter::Area, Filter::Lanczos, Filter::Mitchell};

TEST(Enlarging, AWholeFactorOnBothAxesIsBlocksOfTheSourcesPixels)
{
    const RgbaImage sprite = Sprite(16, 16);
    // 16 -> 256 is x16; 16 -> 48 is x3: the factors of the two axes need not be equal.
    const struct {
        std::int32_t width, height;
    } sizes[] = {{256, 256}, {256, 48}, {16, 16}};
    for (const Filter filter : kSmooth) {
        for (const auto& size : sizes) {
            SCOPED_TRACE(std::string(NameOf(filter)) + " to " + std::to_string(size.width) + " x " +
                         std::to_string(size.height));
            const RgbaImage scaled = convert::Scale(sprite, size.width, size.height, filter);
            ASSERT_EQ(scaled.width, size.width);
            ASSERT_EQ(scaled.height, size.height);
            // The factors come from integer division, so every size listed must be a multiple of
            // 16; at 256 x 48, fx is 16 and fy is 3, and icon pixel 20, 5 must equal sprite pixel
            // 1, 1.
            const std::int32_t fx = size.width / 16, fy = size.height / 16;
            bool blocks = true;
            // The loops stop at the first differing pixel, so a failure gives one expectation per
            // size instead of thousands.
            for (std::int32_t y = 0; y < size.height && blocks; ++y)
                for (std::int32_t x = 0; x < size.width && blocks; ++x)
                    blocks = std::memcmp(scaled.Pixel(x, y), sprite.Pixel(x / fx, y / fy), 4) == 0;
            EXPECT_TRUE(blocks);
        }
    }
}

TEST(Enlarging, AnyOtherFactorGoesByTheFilter)
{
    const struct {
        std::int32_t fromWidth, fromHeight, width, height;
    } cases[] = {
        {10, 10, 16, 16}, // by 1.6
        {16, 16, 256, 40}, // whole across, not down
        {16, 16, 24, 32}, // whole down, not across
    };
    for (const auto& c : cases) {
        const RgbaImage sprite = Sprite(c.fromWidth, c.fromHeight);
        const RgbaImage nearest = convert::Scale(sprite, c.width, c.height, Filter::Nearest);
        // Each expected image comes straight from the filter's own function, so equality shows
        // Scale went through that filter, and the inequality with nearest shows it did not take
        // the block path.
        const RgbaImage expected[] = {convert::ScaleArea(sprite, c.width, c.height),
                                      convert::Resample(sprite, c.width, c.height, convert::Kernel::Lanczos3),
                                      convert::Resample(sprite, c.width, c.height, convert::Kernel::Mitchell)};
        for (std::size_t i = 0; i < std::size(kSmooth); ++i) {
            SCOPED_TRACE(std::string(NameOf(kSmooth[i])) + " from " + std::to_string(c.fromWidth) + " to " +
                         std::to_string(c.width) + " x " + std::to_string(c.height));
            const RgbaImage scaled = convert::Scale(sprite, c.width, c.height, kSmooth[i]);
            EXPECT_EQ(scaled.pixels, expected[i].pixels);
            EXPECT_NE(scaled.pixels, nearest.pixels);
        }
    }
}

TEST(Enlarging, OnePixelIsASolidIconAtEverySizeInBothWays)
{
    RgbaImage dot;
    dot.width = dot.height = 1;
    // Flattened onto white with alpha 160, red becomes 200 x 160 / 255 + 95, about 220.49, giving
    // 220; green 62.7 + 95 gives 158 and blue 31.4 + 95 gives 126.
    dot.pixels = {200, 100, 50, 160};
    for (const Filter filter : {Filter::Nearest, Filter::Area, Filter::Lanczos, Filter::Mitchell}) {
        for (const bool onWhite : {false, true}) {
            for (const int size : {16, 48, 256}) {
                SCOPED_TRACE(std::string(NameOf(filter)) + (onWhite ? " on white at " : " without at ") +
                             std::to_string(size));
                const RgbaImage icon = convert::IconPixels(dot, size, onWhite, filter);
                ASSERT_EQ(icon.width, size);
                ASSERT_EQ(icon.height, size);
                // On white: flattened to 220, 158, 126 and opaque; without: the pixel itself.
                const std::vector<std::uint8_t> expected =
                    onWhite ? std::vector<std::uint8_t>{220, 158, 126, 255} : dot.pixels;
                bool solid = true;
                // Steps of 4 check each pixel's four bytes against the expected colour, stopping
                // at the first that differs.
                for (std::size_t i = 0; i < icon.pixels.size() && solid; i += 4)
                    solid = std::equal(expected.begin(), expected.end(), icon.pixels.begin() + i);
                EXPECT_TRUE(solid);
            }
        }
    }
}

} // namespace
