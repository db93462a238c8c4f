// --trim on the built converter: a logo with a plain margin (transparent, or
// opaque within 8 levels of its top-left colour) gives exactly the icon of the
// same logo without the margin, in either way and from every reader; a margin
// 9 levels off is kept; a picture that is all border, or has none, gives the
// icon it gives without --trim. Icons are compared byte for byte, and read
// back with Pillow to see the trimmed logo reach both sides of its icon.

#include "tests/cli/icon_run.h"
#include "tests/support/bmp_fixtures.h"
#include "tests/support/jpeg_fixtures.h"
#include "tests/support/png_fixtures.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace {

using clitest::IconBytes;
using clitest::IconOf;
using Bytes = std::vector<std::uint8_t>;
using Rgba = std::array<std::uint8_t, 4>;

// A picture as a function of its pixels, written in any format the test needs.
struct Picture {
    int width = 0;
    int height = 0;
    std::function<Rgba(int x, int y)> pixel;

    Bytes Png() const
    {
        std::vector<std::uint8_t> rgba;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const Rgba p = pixel(x, y);
                rgba.insert(rgba.end(), p.begin(), p.end());
            }
        return testsupport::MakePng(static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height), rgba);
    }
    Bytes Bmp() const
    {
        return testsupport::bmp24(width, height, [this](int x, int y) {
            const Rgba p = pixel(x, y);
            return platform::RGB(p[0], p[1], p[2]);
        });
    }
    Bytes Jpeg() const
    {
        return testsupport::MakeFaithfulJpeg(
            width, height, [this](int x, int y, int c) { return pixel(x, y)[static_cast<std::size_t>(c)]; });
    }
};

constexpr int kLogoWidth = 32, kLogoHeight = 24;

// Dark colours, every pixel visible (some half transparent), so that no row or column of it is border.
Rgba LogoPixel(int x, int y)
{
    return {static_cast<std::uint8_t>(30 + x * 5), static_cast<std::uint8_t>(40 + y * 6),
            static_cast<std::uint8_t>((x * y) % 50), static_cast<std::uint8_t>((x + y) % 3 == 0 ? 128 : 255)};
}

const Picture kLogo{kLogoWidth, kLogoHeight, LogoPixel};

// The logo with margins of 16 (left), 8 (top), 24 (right) and 40 (bottom)
// pixels, whole JPEG blocks; `margin` gives their pixels.
Picture WithMargin(std::function<Rgba(int x, int y)> margin)
{
    return {16 + kLogoWidth + 24, 8 + kLogoHeight + 40, [margin](int x, int y) {
                const int lx = x - 16, ly = y - 8;
                return lx >= 0 && lx < kLogoWidth && ly >= 0 && ly < kLogoHeight ? LogoPixel(lx, ly) : margin(x, y);
            }};
}

constexpr Rgba kMarginColour{236, 236, 226, 255};

// The margin colour in the top-left corner and off by up to `off` levels
// elsewhere, by a pattern that takes every channel both ways.
std::function<Rgba(int, int)> VaryingMargin(int off)
{
    return [off](int x, int y) {
        Rgba p = kMarginColour;
        if (x == 0 && y == 0)
            return p;
        for (std::size_t c = 0; c < 3; ++c)
            p[c] = static_cast<std::uint8_t>(p[c] + off * ((x + 2 * y + static_cast<int>(c)) % 3 - 1));
        return p;
    };
}

// The margin within 8 levels, but for the top-right and bottom-left corners, 9 off.
std::function<Rgba(int, int)> MarginWithTwoOutliers(int width, int height)
{
    return [width, height](int x, int y) {
        Rgba p = VaryingMargin(8)(x, y);
        if ((x == width - 1 && y == 0) || (x == 0 && y == height - 1))
            p = {kMarginColour[0], static_cast<std::uint8_t>(kMarginColour[1] - 9), kMarginColour[2], 255};
        return p;
    };
}

const std::vector<std::string> kSizes = {"-s", "16", "-s", "32", "-s", "48", "-s", "256"};

std::vector<std::string> Arguments(std::vector<std::string> options)
{
    options.insert(options.end(), kSizes.begin(), kSizes.end());
    return options;
}

class ConverterTrim : public testing::Test {
protected:
    qvtest::TempFolder temp{"qv-trim"};
};

TEST_F(ConverterTrim, APlainMarginIsCroppedSoTheLogoFillsItsIcon)
{
    const Picture transparentMargin =
        WithMargin([](int x, int) { return Rgba{255, 0, static_cast<std::uint8_t>(x), 0}; });
    const Picture opaqueMargin = WithMargin(VaryingMargin(8));
    const Picture plainMargin = WithMargin([](int, int) { return kMarginColour; });
    const struct {
        const char* what;
        std::string extension;
        Bytes padded, logo;
        std::vector<std::string> options;
    } cases[] = {
        {"PNG, its own transparency", ".png", transparentMargin.Png(), kLogo.Png(), {}},
        {"PNG on white", ".png", transparentMargin.Png(), kLogo.Png(), {"-b", "white"}},
        {"the PNG image of an icon", ".ico", testsupport::IconOfOneImage(72, transparentMargin.Png()),
         testsupport::IconOfOneImage(32, kLogo.Png()), {"-b", "none"}},
        {"BMP on white, a margin within 8 levels", ".bmp", opaqueMargin.Bmp(), kLogo.Bmp(), {}},
        {"BMP by area", ".bmp", opaqueMargin.Bmp(), kLogo.Bmp(), {"-f", "area"}},
        {"JPEG on white", ".jpg", plainMargin.Jpeg(), kLogo.Jpeg(), {}},
        {"JPEG, its own way", ".jpg", plainMargin.Jpeg(), kLogo.Jpeg(), {"-b", "none"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> trimmed = Arguments(c.options);
        trimmed.push_back("--trim");
        const IconBytes fromPadded = IconOf(temp, "padded" + c.extension, c.padded, trimmed);
        const IconBytes fromLogo = IconOf(temp, "logo" + c.extension, c.logo, Arguments(c.options));
        ASSERT_FALSE(fromPadded.empty());
        EXPECT_TRUE(fromPadded == fromLogo) << "the trimmed icon is not the logo's";

        // Read back by Pillow: at 48 pixels the logo reaches both sides of the icon.
        const std::vector<qvtest::PilImage> images = clitest::ImagesByPil(temp, fromPadded);
        if (!images.empty() && images[0].status == qvtest::PilImage::Status::Unavailable)
            GTEST_SKIP() << "Pillow is needed to read the icons back: " << images[0].message;
        ASSERT_EQ(images.size(), 4u);
        const qvtest::PilImage& image = images[2];
        ASSERT_EQ(image.width, 48);
        int left = 0, right = 0;
        for (int y = 0; y < 48; ++y) {
            left += image.AlphaAt(0, y) != 0;
            right += image.AlphaAt(47, y) != 0;
        }
        EXPECT_GT(left, 24);
        EXPECT_GT(right, 24);
    }
}

// Two margin pixels 9 levels off the corner's colour are picture: the bounds
// then take the whole picture, whose icon is the one made without --trim.
TEST_F(ConverterTrim, AMarginNineLevelsOffTheCornerIsKept)
{
    const Picture picture = WithMargin(MarginWithTwoOutliers(72, 72));
    std::vector<std::string> trimmed = Arguments({});
    trimmed.push_back("--trim");
    const IconBytes withTrim = IconOf(temp, "outliers.bmp", picture.Bmp(), trimmed);
    ASSERT_FALSE(withTrim.empty());
    EXPECT_TRUE(withTrim == IconOf(temp, "outliers.bmp", picture.Bmp(), Arguments({})));
    EXPECT_FALSE(withTrim == IconOf(temp, "logo.bmp", kLogo.Bmp(), Arguments({})));
}

// Nothing to trim, or nothing that would be left: --trim changes no byte of
// the icon, in either way (the window's painting and the converter's own
// scaling of the same picture agreeing to the byte).
TEST_F(ConverterTrim, APictureAllBorderOrWithoutBorderGivesTheIconItGivesWithoutTrim)
{
    const Picture gradient{37, 23, [](int x, int y) {
                               return Rgba{static_cast<std::uint8_t>(x * 7), static_cast<std::uint8_t>(y * 11),
                                           static_cast<std::uint8_t>((x + y) * 3), 255};
                           }};
    const Picture allBorder{20, 14, VaryingMargin(8)};
    const Picture allClear{20, 14, [](int x, int y) {
                               return Rgba{static_cast<std::uint8_t>(x), 0, static_cast<std::uint8_t>(y), 0};
                           }};
    testsupport::JpegShape photo;
    photo.width = 45;
    photo.height = 30;
    testsupport::JpegShape grayPhoto = photo;
    grayPhoto.kind = testsupport::JpegKind::Gray;
    const Picture square{32, 32, [](int x, int y) { return LogoPixel(x % kLogoWidth, y % kLogoHeight); }};

    const struct {
        const char* what;
        std::string name;
        Bytes picture;
        std::vector<std::string> options;
    } cases[] = {
        {"BMP on white", "gradient.bmp", gradient.Bmp(), {}},
        {"BMP on white by area", "gradient.bmp", gradient.Bmp(), {"-f", "area"}},
        {"BMP, its own way", "gradient.bmp", gradient.Bmp(), {"-b", "none"}},
        {"JPEG on white", "photo.jpg", testsupport::MakeJpeg(photo), {}},
        {"gray JPEG on white", "gray.jpg", testsupport::MakeJpeg(grayPhoto), {}},
        {"JPEG by Lanczos", "photo.jpg", testsupport::MakeJpeg(photo), {"-f", "lanczos"}},
        {"PNG, its own transparency", "logo.png", kLogo.Png(), {}},
        {"PNG on white", "logo.png", kLogo.Png(), {"-b", "white"}},
        {"icon on white", "logo.ico", testsupport::IconOfOneImage(32, square.Png()), {}},
        {"icon, its own transparency", "logo.ico", testsupport::IconOfOneImage(32, square.Png()), {"-b", "none"}},
        {"BMP all of the corner's colour", "plain.bmp", allBorder.Bmp(), {}},
        {"JPEG all of one colour", "plain.jpg", allBorder.Jpeg(), {}},
        {"PNG all transparent", "clear.png", allClear.Png(), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> trimmed = Arguments(c.options);
        trimmed.push_back("--trim");
        const IconBytes withTrim = IconOf(temp, c.name, c.picture, trimmed);
        ASSERT_FALSE(withTrim.empty());
        EXPECT_TRUE(withTrim == IconOf(temp, c.name, c.picture, Arguments(c.options)));
    }
}

} // namespace
