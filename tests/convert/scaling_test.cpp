// Area averaging with fractional edges, premultiplied; and the DCT reduction chosen for JPEG.

#include "convert/area_scaler.h"
#include "convert/jpeg_area.h"

#include <gtest/gtest.h>

namespace {

using picture::RgbaImage;

RgbaImage Row(const std::vector<std::uint8_t>& rgba)
{
    RgbaImage image;
    image.width = static_cast<std::int32_t>(rgba.size() / 4);
    image.height = 1;
    image.pixels = rgba;
    return image;
}

TEST(AreaScaling, EachPixelIsTheMeanOfTheAreaItCoversWithFractionalEdges)
{
    // 3 pixels into 2: each output covers 1.5 source pixels.
    const RgbaImage scaled = convert::ScaleArea(Row({0, 0, 0, 255, 90, 90, 90, 255, 240, 240, 240, 255}), 2, 1);
    // (0 + 90 / 2) / 1.5 = 30; (90 / 2 + 240) / 1.5 = 190.
    EXPECT_EQ(scaled.pixels, (std::vector<std::uint8_t>{30, 30, 30, 255, 190, 190, 190, 255}));

    // Premultiplied: a transparent pixel's colour does not bleed into its neighbour.
    const RgbaImage mixed = convert::ScaleArea(Row({255, 0, 0, 255, 0, 255, 0, 0}), 1, 1);
    EXPECT_EQ(mixed.pixels, (std::vector<std::uint8_t>{255, 0, 0, 128}));

    // Enlarging: an output pixel over two source pixels blends them by its share of each.
    const RgbaImage larger = convert::ScaleArea(Row({0, 0, 0, 255, 200, 200, 200, 255}), 3, 1);
    EXPECT_EQ(larger.pixels, (std::vector<std::uint8_t>{0, 0, 0, 255, 100, 100, 100, 255, 200, 200, 200, 255}));
}

TEST(AreaScaling, RowsStreamedGiveTheWholePicturesResult)
{
    convert::AreaScaler scaler(2, 3, 1, 2);
    const std::uint8_t rows[3][8] = {{10, 10, 10, 255, 30, 30, 30, 255},
                                     {50, 50, 50, 255, 70, 70, 70, 255},
                                     {90, 90, 90, 255, 110, 110, 110, 255}};
    for (int y = 0; y < 3; ++y)
        scaler.AddRow(y, rows[y]);
    // Rows 0 .. 1.5 and 1.5 .. 3: (20 + 60 / 2) / 1.5 = 33.3, (60 / 2 + 100) / 1.5 = 86.7.
    EXPECT_EQ(scaler.Result().pixels, (std::vector<std::uint8_t>{33, 33, 33, 255, 87, 87, 87, 255}));
}

TEST(JpegDctScaling, TheLargestReductionThatKeepsTheMargin)
{
    using Target = std::pair<std::int32_t, std::int32_t>;
    const struct {
        std::int32_t width, height;
        std::vector<Target> targets;
        int eighths;
    } cases[] = {
        {6000, 4000, {{48, 32}}, 1},                   // 750 x 500 is far above 3 x 48
        {800, 600, {{48, 36}}, 2},                     // 100 < 144 <= 200
        {800, 600, {{48, 36}, {128, 96}}, 4},          // the largest size decides
        {100, 100, {{64, 64}}, 8},                     // no reduction keeps 192
        {6000, 4000, {{256, 171}}, 2},                 // 1500 >= 768
        {6001, 9, {{48, 1}}, 2},                       // the height decides: 9 at 1/8 is 2, at 2/8 3
    };
    for (const auto& c : cases)
        EXPECT_EQ(convert::DctScaleEighths(c.width, c.height, c.targets), c.eighths)
            << c.width << " x " << c.height;
}

} // namespace
