// --white-tolerance on the built converter: on white, a pixel within N levels
// of white on every channel turns transparent as pure white does, whichever
// path makes the icon (the window's painting of a BMP or a streamed JPEG, the
// converter's own scaling by area, a PNG flattened onto white); others keep
// their colour. In a picture's own transparency the option changes nothing.
// Icons are read back with Pillow.

#include "tests/cli/icon_run.h"
#include "tests/support/bmp_fixtures.h"
#include "tests/support/jpeg_fixtures.h"
#include "tests/support/png_fixtures.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;
using Rgb = std::array<std::uint8_t, 3>;

// Four columns of 8 x 8 pixels: pure white, two near whites and a red.
constexpr std::array<Rgb, 4> kColumns{{{255, 255, 255}, {250, 250, 250}, {240, 255, 255}, {120, 40, 40}}};
constexpr int kWidth = 32, kHeight = 8;

const Rgb& ColourAt(int x) { return kColumns[static_cast<std::size_t>(x / 8)]; }

Bytes Bmp()
{
    return testsupport::bmp24(kWidth, kHeight, [](int x, int) {
        const Rgb& c = ColourAt(x);
        return platform::RGB(c[0], c[1], c[2]);
    });
}

Bytes Png()
{
    std::vector<std::uint8_t> rgba;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            rgba.insert(rgba.end(), {ColourAt(x)[0], ColourAt(x)[1], ColourAt(x)[2], 255});
    return testsupport::MakePng(kWidth, kHeight, rgba);
}

// Each plain block decodes to one colour, near its own.
Bytes Jpeg()
{
    return testsupport::MakeFaithfulJpeg(kWidth, kHeight,
                                         [](int x, int, int c) { return ColourAt(x)[static_cast<std::size_t>(c)]; });
}

// The colour of each column as a decoder gives it back: libjpeg's own decode for a JPEG.
std::array<Rgb, 4> DecodedColumns(const Bytes& picture, bool jpeg)
{
    if (!jpeg)
        return kColumns;
    const testsupport::JpegDecode decoded = testsupport::DecodeWithLibjpeg(picture, testsupport::JpegOutput::Rgb);
    EXPECT_TRUE(decoded.complete) << decoded.message;
    std::array<Rgb, 4> columns{};
    for (std::size_t i = 0; i < columns.size() && decoded.complete; ++i) {
        const std::uint8_t* p = decoded.Pixel(static_cast<int>(i) * 8 + 3, 3);
        columns[i] = {p[0], p[1], p[2]};
    }
    return columns;
}

class ConverterWhiteKey : public testing::Test {
protected:
    qvtest::TempFolder temp{"qv-white-key"};
};

// At 16 pixels the 32 x 8 picture takes rows 6 to 9, each column 4 icon pixels wide.
TEST_F(ConverterWhiteKey, PixelsWithinTheToleranceOfWhiteTurnTransparent)
{
    const struct {
        const char* what;
        std::string name;
        Bytes picture;
        std::vector<std::string> options;
    } routes[] = {
        {"BMP, the window's painting", "columns.bmp", Bmp(), {}},
        {"BMP by area", "columns.bmp", Bmp(), {"-f", "area"}},
        // The white column and the one 5 levels off it are trimmed away (within 8 of the corner's white).
        {"BMP trimmed", "columns.bmp", Bmp(), {"--trim"}},
        {"JPEG, the window's painting streamed", "columns.jpg", Jpeg(), {}},
        {"JPEG by area, streamed", "columns.jpg", Jpeg(), {"-f", "area"}},
        {"PNG on white", "columns.png", Png(), {"-b", "white"}},
    };
    // Transparent columns at each tolerance: 250 is 5 levels off white, 240 is 15.
    const struct {
        int tolerance;
        std::array<bool, 4> transparent;
    } tolerances[] = {{0, {true, false, false, false}},
                      {4, {true, false, false, false}},
                      {5, {true, true, false, false}},
                      {8, {true, true, false, false}},
                      {15, {true, true, true, false}}};
    for (const auto& route : routes) {
        const bool jpeg = route.name.ends_with(".jpg");
        const std::array<Rgb, 4> colours = DecodedColumns(route.picture, jpeg);
        for (const auto& t : tolerances) {
            SCOPED_TRACE(std::string(route.what) + ", tolerance " + std::to_string(t.tolerance));
            std::vector<std::string> arguments = route.options;
            arguments.insert(arguments.end(), {"-s", "16", "--white-tolerance", std::to_string(t.tolerance)});
            const std::vector<qvtest::PilImage> images =
                clitest::ImagesByPil(temp, clitest::IconOf(temp, route.name, route.picture, arguments));
            if (!images.empty() && images[0].status == qvtest::PilImage::Status::Unavailable)
                GTEST_SKIP() << "Pillow is needed to read the icons back: " << images[0].message;
            ASSERT_EQ(images.size(), 1u);
            const qvtest::PilImage& icon = images[0];
            ASSERT_EQ(icon.width, 16);
            const bool trimmed = route.options == std::vector<std::string>{"--trim"};
            for (std::size_t column = trimmed ? 2 : 0; column < 4; ++column) {
                SCOPED_TRACE("column " + std::to_string(column));
                // Trimmed, the two columns left fill the width, 8 pixels each.
                const int x = trimmed ? static_cast<int>(column - 2) * 8 + 3 : static_cast<int>(column) * 4 + 1;
                const int y = 7;
                const std::uint32_t pixel = icon.ColorAt(x, y);
                if (t.transparent[column]) {
                    EXPECT_EQ(icon.AlphaAt(x, y), 0);
                    EXPECT_EQ(pixel, 0u) << "a keyed pixel is stored black, as pure white is";
                } else {
                    const Rgb& c = colours[column];
                    EXPECT_EQ(icon.AlphaAt(x, y), 255);
                    EXPECT_EQ(pixel, platform::RGB(c[0], c[1], c[2]));
                }
            }
        }
    }
}

TEST_F(ConverterWhiteKey, ThePicturesOwnTransparencyIgnoresTheTolerance)
{
    const struct {
        const char* what;
        std::string name;
        Bytes picture;
        std::vector<std::string> options;
    } cases[] = {
        {"PNG by default", "columns.png", Png(), {}},
        {"BMP without a background", "columns.bmp", Bmp(), {"-b", "none"}},
        {"JPEG without a background", "columns.jpg", Jpeg(), {"-b", "none", "-f", "nearest"}},
        {"JPEG without a background, by Lanczos", "columns.jpg", Jpeg(), {"-b", "none"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> arguments = c.options;
        arguments.insert(arguments.end(), {"-s", "16", "-s", "48"});
        const clitest::IconBytes plain = clitest::IconOf(temp, c.name, c.picture, arguments);
        arguments.insert(arguments.end(), {"--white-tolerance", "40"});
        ASSERT_FALSE(plain.empty());
        EXPECT_TRUE(clitest::IconOf(temp, c.name, c.picture, arguments) == plain);
    }
}

} // namespace
