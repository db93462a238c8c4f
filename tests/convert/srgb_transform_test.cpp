// Colour profiles made into conversions to sRGB: what the profiles installed
// with the system's colour data do to known colours, and the reasons a
// profile is refused.

#include "colour/srgb_transform.h"
#include "tests/support/icc_profiles.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using colour::PixelLayout;
using colour::SrgbTransform;
using Bytes = std::vector<std::uint8_t>;

// A profile of the colord or Ghostscript data packages; empty when not installed.
Bytes InstalledProfile(const std::string& path)
{
    // A missing or unreadable file leaves the stream failed, so the iterator range is empty and
    // the result is an empty vector, which REQUIRE_PROFILE takes as "not installed".
    std::ifstream file(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// Declares a const Bytes under the first argument's name in the calling scope, so later lines of
// the test can use it. An empty read skips the test rather than failing it. GTEST_SKIP returns
// from the enclosing function, so the macro belongs directly in a TEST body.
#define REQUIRE_PROFILE(bytes, path)                                                                              \
    const Bytes bytes = InstalledProfile(path);                                                                    \
    if (bytes.empty())                                                                                             \
    GTEST_SKIP() << path << " is not installed (packages colord-data, libgs-common)"

// Widening to int before subtracting keeps 10 - 250 at -240 instead of wrapping around as
// unsigned; abs then gives 240. The tests allow one level of difference because the conversion may
// round.
int Difference(std::uint8_t a, std::uint8_t b)
{
    return std::abs(int{a} - int{b});
}

TEST(SrgbTransform, AProfileThatSwapsRedAndGreenSwapsThemAndKeepsAlpha)
{
    REQUIRE_PROFILE(profile, qvtest::icc::kSwapped);
    // The layout fixes how the bytes are read: Rgba is four bytes per pixel with alpha last.
    const auto transform = SrgbTransform::For(profile, PixelLayout::Rgba);
    // A transform that could not be made tests false, and Diagnostic says why; the message is
    // printed only when the assertion fails.
    ASSERT_TRUE(transform) << transform.Diagnostic();
    const Bytes in = {200, 30, 90, 17, 10, 250, 0, 255};
    Bytes out(in.size());
    // The count is in pixels, not bytes: two RGBA pixels are the eight bytes of `in`.
    transform->Convert(in.data(), out.data(), 2);
    // The first pixel (200, 30, 90) becomes (30, 200, 90): red and green change places and blue is
    // untouched. The second does the same: (10, 250, 0) becomes (250, 10, 0).
    const Bytes expected = {30, 200, 90, 17, 250, 10, 0, 255};
    for (std::size_t i = 0; i < in.size(); ++i) {
        EXPECT_LE(Difference(out[i], expected[i]), 1) << "byte " << i;
    }
    // Alpha has to come through exactly, not just within one level.
    EXPECT_EQ(out[3], 17);
    EXPECT_EQ(out[7], 255);

    // The same conversion in place, and in blue-green-red order.
    const auto bgr = SrgbTransform::For(profile, PixelLayout::Bgr);
    ASSERT_TRUE(bgr) << bgr.Diagnostic();
    Bytes pixel = {90, 30, 200};
    // Passing the same pointer as source and destination checks conversion in place. In Bgr order
    // byte 0 is blue, so 90 stays, and green 30 and red 200 change places, giving {90, 200, 30}.
    bgr->Convert(pixel.data(), pixel.data(), 1);
    EXPECT_LE(Difference(pixel[0], 90), 1);
    EXPECT_LE(Difference(pixel[1], 200), 1);
    EXPECT_LE(Difference(pixel[2], 30), 1);
}

TEST(SrgbTransform, AnSrgbProfileChangesNothingAndAdobeRgbSaturates)
{
    REQUIRE_PROFILE(srgb, qvtest::icc::kSrgb);
    REQUIRE_PROFILE(adobe, qvtest::icc::kAdobeRgb);
    const auto same = SrgbTransform::For(srgb, PixelLayout::Rgba);
    const auto wide = SrgbTransform::For(adobe, PixelLayout::Rgba);
    // Both transforms must exist before either is used; no diagnostic is printed here.
    ASSERT_TRUE(same && wide);
    // A pure green of 160 and a mid grey, each with full alpha.
    const Bytes in = {0, 160, 0, 255, 128, 128, 128, 255};
    Bytes kept(in.size());
    Bytes widened(in.size());
    // With an sRGB source profile every byte, alpha included, must come back within one level.
    same->Convert(in.data(), kept.data(), 2);
    wide->Convert(in.data(), widened.data(), 2);
    for (std::size_t i = 0; i < in.size(); ++i) {
        EXPECT_LE(Difference(kept[i], in[i]), 1) << "byte " << i;
    }
    // Adobe RGB's green is greener than sRGB's: sRGB needs more of it and none of red or blue.
    EXPECT_GT(widened[1], 160);
    // Red must be exactly zero, not merely small.
    EXPECT_EQ(widened[0], 0);
    // Grey stays grey.
    EXPECT_LE(Difference(widened[4], widened[5]), 1);
    // Channels 4 to 6 are the grey pixel's red, green and blue; their absolute level is not
    // checked.
    EXPECT_LE(Difference(widened[5], widened[6]), 1);
}

TEST(SrgbTransform, GreyAndCmykProfilesConvertTheirOwnPixels)
{
    REQUIRE_PROFILE(grey, qvtest::icc::kGrey);
    REQUIRE_PROFILE(cmyk, qvtest::icc::kCmyk);
    const auto fromGrey = SrgbTransform::For(grey, PixelLayout::Rgba);
    ASSERT_TRUE(fromGrey) << fromGrey.Diagnostic();
    Bytes pixels = {0, 0, 0, 9, 255, 255, 255, 255, 100, 100, 100, 0};
    fromGrey->Convert(pixels.data(), pixels.data(), 3);
    EXPECT_LE(pixels[0], 2);
    EXPECT_GE(pixels[4], 253);
    EXPECT_EQ(pixels[3], 9);
    EXPECT_LE(Difference(pixels[8], pixels[9]), 1);

    for (const PixelLayout layout : {PixelLayout::Cmyk, PixelLayout::InvertedCmyk}) {
        const auto fromCmyk = SrgbTransform::For(cmyk, layout);
        ASSERT_TRUE(fromCmyk) << fromCmyk.Diagnostic();
        const bool inverted = layout == PixelLayout::InvertedCmyk;
        const std::uint8_t none = inverted ? 255 : 0;
        const std::uint8_t full = inverted ? 0 : 255;
        // No ink is paper white; full cyan is a blue-green with little red.
        const Bytes in = {none, none, none, none, full, none, none, none};
        Bytes bgr(6);
        fromCmyk->Convert(in.data(), bgr.data(), 2);
        EXPECT_GE(bgr[0], 240);
        EXPECT_GE(bgr[1], 240);
        EXPECT_GE(bgr[2], 240);
        EXPECT_LT(bgr[5], 80) << "red of cyan";
        EXPECT_GT(bgr[3], 150) << "blue of cyan";
    }
}

TEST(SrgbTransform, AProfileThatCannotBeUsedSaysWhy)
{
    REQUIRE_PROFILE(cmyk, qvtest::icc::kCmyk);
    REQUIRE_PROFILE(rgb, qvtest::icc::kAdobeRgb);
    Bytes garbled = rgb;
    garbled.resize(200);
    const struct {
        const char* what;
        Bytes profile;
        PixelLayout layout;
        const char* reason;
    } cases[] = {
        {"not a profile", Bytes(300, 0x5A), PixelLayout::Rgba, "the profile is damaged"},
        {"cut short", garbled, PixelLayout::Rgba, "the profile is damaged"},
        {"CMYK for RGB", cmyk, PixelLayout::Rgba, "it is a CMYK profile, and the picture is decoded as RGB"},
        {"RGB for CMYK", rgb, PixelLayout::Cmyk, "it is an RGB profile, and the picture is decoded as CMYK"},
    };
    for (const auto& c : cases) {
        const auto transform = SrgbTransform::For(c.profile, c.layout);
        ASSERT_FALSE(transform) << c.what;
        EXPECT_EQ(transform.Diagnostic().rfind(c.reason, 0), 0u) << c.what << ": " << transform.Diagnostic();
        EXPECT_EQ(transform.Diagnostic().find('\n'), std::string::npos) << c.what;
    }
}

} // namespace
