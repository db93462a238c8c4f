// sRGB's transfer function both ways, and the smooth scalers averaging in
// linear light: what a blend of light and dark comes to, a grey ramp kept in
// order, a picture at its own size kept byte for byte, and the option reaching
// the icons of a PNG and of a JPEG.

#include "convert/area_scaler.h"
#include "convert/icon_entries.h"
#include "convert/icon_pixels.h"
#include "convert/linear_light.h"
#include "convert/make_entries.h"
#include "convert/resample.h"
#include "tests/support/jpeg_fixtures.h"
#include "tests/support/png_fixtures.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace {

using convert::Kernel;
using convert::Light;
using picture::RgbaImage;

TEST(LinearLight, DecodesWithThePiecewiseSrgbCurve)
{
    const auto table = convert::LinearLightTable();
    const struct {
        int value;
        double linear;
    } cases[] = {
        {0, 0.0},
        {10, 10 / 255.0 / 12.92},                          // the straight piece, up to 0.04045
        {11, std::pow((11 / 255.0 + 0.055) / 1.055, 2.4)}, // the curved piece
        {128, 0.21586050011389926},                        // a 2.2 power gives 0.2195
        {255, 1.0},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(table[static_cast<std::size_t>(c.value)], c.linear, 1e-7) << c.value;
}

TEST(LinearLight, EveryValueComesBackAndTheNearestIsChosen)
{
    const auto table = convert::LinearLightTable();
    for (int v = 0; v < 256; ++v)
        EXPECT_EQ(convert::SrgbOfLinear(table[static_cast<std::size_t>(v)]), v);
    // Just below halfway (in linear light) to the next value's decoding stays, just above goes up.
    for (int v = 0; v < 255; ++v) {
        const double halfway =
            (static_cast<double>(table[static_cast<std::size_t>(v)]) + table[static_cast<std::size_t>(v) + 1]) / 2;
        EXPECT_EQ(convert::SrgbOfLinear(static_cast<float>(halfway * (1 - 1e-5))), v);
        EXPECT_EQ(convert::SrgbOfLinear(static_cast<float>(halfway * (1 + 1e-5))), v + 1);
    }
    EXPECT_EQ(convert::SrgbOfLinear(-0.5f), 0);
    EXPECT_EQ(convert::SrgbOfLinear(1.5f), 255);
    EXPECT_EQ(convert::SrgbOfLinear(std::numeric_limits<float>::infinity()), 255);
    EXPECT_EQ(convert::SrgbOfLinear(std::numeric_limits<float>::quiet_NaN()), 0);
}

using ScaleFunction = RgbaImage (*)(const RgbaImage&, std::int32_t, std::int32_t, Light);

RgbaImage Area(const RgbaImage& source, std::int32_t width, std::int32_t height, Light light)
{
    return convert::ScaleArea(source, width, height, light);
}
RgbaImage Lanczos(const RgbaImage& source, std::int32_t width, std::int32_t height, Light light)
{
    return convert::Resample(source, width, height, Kernel::Lanczos3, light);
}
RgbaImage Mitchell(const RgbaImage& source, std::int32_t width, std::int32_t height, Light light)
{
    return convert::Resample(source, width, height, Kernel::Mitchell, light);
}

const struct {
    const char* name;
    ScaleFunction scale;
} kSmoothFilters[] = {{"area", Area}, {"lanczos", Lanczos}, {"mitchell", Mitchell}};

RgbaImage Picture(std::int32_t width, std::int32_t height, const std::vector<std::uint8_t>& rgba)
{
    RgbaImage image;
    image.width = width;
    image.height = height;
    image.pixels = rgba;
    return image;
}

// Black and white pixels in a checkerboard.
RgbaImage Checkerboard(std::int32_t side)
{
    std::vector<std::uint8_t> rgba;
    for (std::int32_t y = 0; y < side; ++y)
        for (std::int32_t x = 0; x < side; ++x) {
            const std::uint8_t v = (x + y) % 2 ? 255 : 0;
            rgba.insert(rgba.end(), {v, v, v, 255});
        }
    return Picture(side, side, rgba);
}

TEST(LinearLightScaling, ABlendOfLightAndDarkIsAsBrightAsTheLightMixed)
{
    // One white pixel in four: a quarter of the light, sRGB 137, where the
    // stored values average to 64.
    const RgbaImage line = Picture(4, 1, {255, 255, 255, 255, 0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255});
    EXPECT_EQ(Area(line, 1, 1, Light::Linear).pixels, (std::vector<std::uint8_t>{137, 137, 137, 255}));
    EXPECT_EQ(Area(line, 1, 1, Light::Srgb).pixels, (std::vector<std::uint8_t>{64, 64, 64, 255}));

    // Alpha is averaged as it is, and premultiplied in linear light: white at 255
    // beside black at 51 is 153 alpha, and 255 / (255 + 51) of the light, sRGB 235.
    const RgbaImage faded = Picture(2, 1, {255, 255, 255, 255, 0, 0, 0, 51});
    EXPECT_EQ(Area(faded, 1, 1, Light::Linear).pixels, (std::vector<std::uint8_t>{235, 235, 235, 153}));

    // Half the light is sRGB 188 whichever filter averages a checkerboard.
    for (const auto& f : kSmoothFilters) {
        SCOPED_TRACE(f.name);
        const RgbaImage linear = f.scale(Checkerboard(32), 4, 4, Light::Linear);
        const RgbaImage srgb = f.scale(Checkerboard(32), 4, 4, Light::Srgb);
        for (std::size_t i = 0; i < linear.pixels.size(); i += 4) {
            EXPECT_NEAR(linear.pixels[i], 188, 3) << "pixel " << i / 4;
            EXPECT_NEAR(srgb.pixels[i], 128, 3) << "pixel " << i / 4;
        }
    }
}

TEST(LinearLightScaling, AGreyRampStaysInOrder)
{
    std::vector<std::uint8_t> rgba;
    for (int v = 0; v < 256; ++v)
        rgba.insert(rgba.end(), {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v),
                                 static_cast<std::uint8_t>(v), 255});
    const RgbaImage ramp = Picture(256, 1, rgba);
    for (const auto& f : kSmoothFilters)
        for (const std::int32_t width : {3, 16, 48, 100, 255, 256, 300, 700}) {
            SCOPED_TRACE(std::string(f.name) + " to " + std::to_string(width));
            const RgbaImage scaled = f.scale(ramp, width, 1, Light::Linear);
            for (std::int32_t x = 1; x < width; ++x)
                ASSERT_LE(scaled.Pixel(x - 1, 0)[0], scaled.Pixel(x, 0)[0]) << "at " << x;
        }
}

// Every value in every channel, under every alpha but 0 (whose colour an icon
// does not keep): each value must survive the decoding and encoding.
RgbaImage EveryValue()
{
    std::vector<std::uint8_t> rgba;
    for (int i = 0; i < 256; ++i) {
        const auto alpha = static_cast<std::uint8_t>(i % 5 == 0 ? 255 : (i * 37) % 255 + 1);
        rgba.insert(rgba.end(), {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(255 - i),
                                 static_cast<std::uint8_t>((i * 7) % 256), alpha});
    }
    return Picture(16, 16, rgba);
}

TEST(LinearLightScaling, APictureAtItsOwnSizeComesBackByteForByte)
{
    // Area weighs each pixel by itself alone, and Lanczos is 0 at every whole
    // distance but 0; Mitchell blurs a picture even at its own size.
    const RgbaImage picture = EveryValue();
    EXPECT_EQ(Area(picture, 16, 16, Light::Linear).pixels, picture.pixels);
    EXPECT_EQ(Lanczos(picture, 16, 16, Light::Linear).pixels, picture.pixels);

    // A JPEG's rows come in opaque and without alpha.
    std::vector<std::uint8_t> rgb;
    for (int i = 0; i < 256; ++i)
        rgb.insert(rgb.end(), {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(255 - i),
                               static_cast<std::uint8_t>((i * 7) % 256)});
    convert::Resampler resampler(Kernel::Lanczos3, 16, 16, 16, 16, Light::Linear);
    convert::AreaScaler area(16, 16, 16, 16, Light::Linear);
    for (std::int32_t y = 0; y < 16; ++y) {
        resampler.AddOpaqueRow(y, &rgb[static_cast<std::size_t>(y) * 48], 3, false);
        area.AddOpaqueRow(y, &rgb[static_cast<std::size_t>(y) * 48], 3, false);
    }
    std::vector<std::uint8_t> opaque;
    for (std::size_t i = 0; i < rgb.size(); i += 3)
        opaque.insert(opaque.end(), {rgb[i], rgb[i + 1], rgb[i + 2], 255});
    EXPECT_EQ(resampler.Result().pixels, opaque);
    EXPECT_EQ(area.Result().pixels, opaque);
}

TEST(LinearLightScaling, NearestIgnoresIt)
{
    const RgbaImage picture = EveryValue();
    EXPECT_EQ(convert::Scale(picture, 7, 5, convert::Filter::Nearest, Light::Linear).pixels,
              convert::Scale(picture, 7, 5, convert::Filter::Nearest, Light::Srgb).pixels);
}

// The mean of every colour sample of an icon's one image.
double MeanColour(const convert::MadeEntries& entries)
{
    EXPECT_TRUE(entries) << entries.Diagnostic();
    if (!entries || entries->size() != 1)
        return -1;
    const platform::Expected<RgbaImage> pixels = convert::MaskedPixelsOf(entries->front());
    EXPECT_TRUE(pixels) << pixels.Diagnostic();
    if (!pixels)
        return -1;
    double sum = 0;
    for (std::size_t i = 0; i < pixels->pixels.size(); i += 4)
        sum += pixels->pixels[i] + pixels->pixels[i + 1] + pixels->pixels[i + 2];
    return sum / (static_cast<double>(pixels->pixels.size()) / 4 * 3);
}

TEST(LinearLightIcons, TheOptionReachesPngAndJpegIcons)
{
    const qvtest::TempFolder temp("linear-icons");
    // A white line in every fourth column of black.
    std::vector<std::uint8_t> rgba;
    for (int i = 0; i < 64 * 64; ++i) {
        const std::uint8_t v = i % 4 == 0 ? 255 : 0;
        rgba.insert(rgba.end(), {v, v, v, 255});
    }
    const std::string png = temp.WriteFile("lines.png", testsupport::MakePng(64, 64, rgba));
    testsupport::JpegShape photo;
    photo.width = photo.height = 128; // reduced in the DCT to 48 first
    const std::string jpeg = temp.WriteFile("photo.jpg", testsupport::MakeJpeg(photo));

    const int sizes[] = {16};
    convert::IconOptions options;
    options.background = convert::Background::None;
    options.filter = convert::Filter::Area;
    const double pngSrgb = MeanColour(convert::MakeIconEntries(png, sizes, options));
    const double jpegSrgb = MeanColour(convert::MakeIconEntries(jpeg, sizes, options));
    options.linear = true;
    EXPECT_DOUBLE_EQ(MeanColour(convert::MakeIconEntries(png, sizes, options)), 137);
    EXPECT_DOUBLE_EQ(pngSrgb, 64);
    // The fixture's checks and gradients come out brighter on the whole.
    EXPECT_GT(MeanColour(convert::MakeIconEntries(jpeg, sizes, options)), jpegSrgb + 5);

    options.filter = convert::Filter::Nearest;
    const double nearestLinear = MeanColour(convert::MakeIconEntries(png, sizes, options));
    options.linear = false;
    EXPECT_DOUBLE_EQ(nearestLinear, MeanColour(convert::MakeIconEntries(png, sizes, options)));
}

} // namespace
