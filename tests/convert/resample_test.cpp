// The Lanczos 3 and Mitchell kernels: their values, what the weights keep
// (flat colour, the picture itself at its own size, transparent colour out),
// the result against a float64 implementation of the definition (in linear
// light too, area averaging included), and a JPEG's rows going through the
// same kernel.

#include "convert/area_scaler.h"
#include "convert/jpeg_area.h"
#include "convert/resample.h"
#include "tests/support/jpeg_fixtures.h"
#include "tests/support/pil_reference.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

using convert::Kernel;
using convert::Light;
using picture::RgbaImage;

// Any kernel other than Lanczos3 is labelled "mitchell"; the labels are also passed to the
// reference script.
const char* NameOf(Kernel kernel)
{
    return kernel == Kernel::Lanczos3 ? "lanczos" : "mitchell";
}

// Repeats the one given pixel width * height times.
RgbaImage Solid(std::int32_t width, std::int32_t height, std::vector<std::uint8_t> rgba)
{
    RgbaImage image;
    image.width = width;
    image.height = height;
    for (std::int32_t i = 0; i < width * height; ++i)
        image.pixels.insert(image.pixels.end(), rgba.begin(), rgba.end());
    return image;
}

// Gradients under checks of 1 to 3 pixels, a fully transparent column band
// with colour left in it, and a half-transparent row band.
RgbaImage Mixed(std::int32_t width, std::int32_t height)
{
    RgbaImage image;
    image.width = width;
    image.height = height;
    for (std::int32_t y = 0; y < height; ++y)
        for (std::int32_t x = 0; x < width; ++x) {
            // The max(1, …) keeps a one-pixel width or height from dividing by zero; red then
            // stays 0.
            std::uint8_t r = static_cast<std::uint8_t>(x * 255 / std::max(1, width - 1));
            std::uint8_t g = static_cast<std::uint8_t>(y * 255 / std::max(1, height - 1));
            std::uint8_t b = (x / 3 + y / 2) % 2 ? 250 : 10;
            std::uint8_t a = 255;
            // Columns 8 to 10 of every 11 are transparent and keep full green; rows 5 to 6 of
            // every 7 outside those columns are at alpha 128.
            if (x % 11 >= 8)
                g = 255, a = 0;
            else if (y % 7 >= 5)
                a = 128;
            image.pixels.insert(image.pixels.end(), {r, g, b, a});
        }
    return image;
}

// Lanczos 3 is sinc(x) · sinc(x / 3); at 0.5 that is (2 / π) · sinc(1/6). Mitchell is 8/9 at 0 and
// 1/18 at ±1, not 1 and 0, which is why it blurs a picture even at its own size.
TEST(ResampleKernels, ValuesAtTheKnotsAndBetween)
{
    const double pi = 3.14159265358979323846;
    const struct {
        Kernel kernel;
        double x, value;
    } cases[] = {
        {Kernel::Lanczos3, 0.0, 1.0},
        {Kernel::Lanczos3, 1.0, 0.0},
        {Kernel::Lanczos3, -2.0, 0.0},
        {Kernel::Lanczos3, 0.5, (2 / pi) * (std::sin(pi / 6) / (pi / 6))},
        {Kernel::Lanczos3, 1.5, (-2 / (3 * pi)) * (std::sin(pi / 2) / (pi / 2))},
        {Kernel::Lanczos3, 3.0, 0.0},
        {Kernel::Lanczos3, 3.5, 0.0}, // beyond the support, where sinc is not 0
        {Kernel::Mitchell, 0.0, 8.0 / 9.0},
        {Kernel::Mitchell, 1.0, 1.0 / 18.0},
        {Kernel::Mitchell, -1.0, 1.0 / 18.0},
        {Kernel::Mitchell, 0.5, (7.0 / 8 - 3 + 16.0 / 3) / 6},
        {Kernel::Mitchell, 1.5, (-7.0 / 3 * 3.375 + 27 - 30 + 32.0 / 3) / 6},
        {Kernel::Mitchell, 2.0, 0.0},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(convert::KernelValue(c.kernel, c.x), c.value, 1e-12) << NameOf(c.kernel) << " at " << c.x;
}

TEST(ResampleKernels, EdgesAreRenormalisedNotPadded)
{
    // A flat colour stays flat to the last pixel whichever way it is scaled:
    // padding with zeros would darken the edges, unnormalised weights everything.
    const RgbaImage flat = Solid(7, 5, {200, 100, 50, 255});
    // Alpha 128 adds a rounding step through premultiplication, as worked out below.
    const RgbaImage half = Solid(7, 5, {200, 100, 50, 128});
    for (const Kernel kernel : {Kernel::Lanczos3, Kernel::Mitchell})
        for (const auto& [width, height] : {std::pair{3, 2}, std::pair{11, 9}, std::pair{1, 1}, std::pair{7, 5}}) {
            SCOPED_TRACE(std::string(NameOf(kernel)) + " to " + std::to_string(width) + " x " + std::to_string(height));
            EXPECT_EQ(convert::Resample(flat, width, height, kernel).pixels,
                      Solid(width, height, {200, 100, 50, 255}).pixels);
            // Red at half is 100.4 premultiplied, rounded to 100, stored as 100 * 255 / 128 = 199.2.
            EXPECT_EQ(convert::Resample(half, width, height, kernel).pixels,
                      Solid(width, height, {199, 100, 50, 128}).pixels);
        }
}

TEST(ResampleKernels, LanczosKeepsAnOpaquePictureAtItsOwnSize)
{
    // Centres fall on the source pixels, where Lanczos is 1 and 0 at every other
    // whole distance; a centre off by half a pixel would blur it.
    RgbaImage opaque = Mixed(13, 9);
    // Sets every fourth byte, starting at index 3, to opaque, so only the colour channels vary.
    for (std::size_t i = 3; i < opaque.pixels.size(); i += 4)
        opaque.pixels[i] = 255;
    EXPECT_EQ(convert::Resample(opaque, 13, 9, Kernel::Lanczos3).pixels, opaque.pixels);
}

TEST(ResampleKernels, TransparentColourDoesNotBleedAndRingingIsClamped)
{
    // Opaque red beside transparent green: on premultiplied values no green
    // comes in, and the overshoot past the edge is clamped to 0 .. alpha.
    RgbaImage image;
    image.width = 12;
    image.height = 1;
    // Six opaque red pixels next to six transparent ones whose colour is full green.
    for (int x = 0; x < 12; ++x)
        image.pixels.insert(image.pixels.end(), {static_cast<std::uint8_t>(x < 6 ? 255 : 0),
                                                 static_cast<std::uint8_t>(x < 6 ? 0 : 255), 0,
                                                 static_cast<std::uint8_t>(x < 6 ? 255 : 0)});
    for (const Kernel kernel : {Kernel::Lanczos3, Kernel::Mitchell})
        for (const int width : {5, 12, 29}) {
            const RgbaImage scaled = convert::Resample(image, width, 1, kernel);
            for (int x = 0; x < width; ++x) {
                const std::uint8_t* p = scaled.Pixel(x, 0);
                SCOPED_TRACE(std::string(NameOf(kernel)) + " to " + std::to_string(width) + ", pixel " +
                             std::to_string(x) + " alpha " + std::to_string(p[3]));
                // Where output alpha is 0 the stored colour must be 0; any visible alpha comes
                // from the red pixels only, so red stays near full, and green must be 0
                // everywhere.
                if (p[3] == 0)
                    EXPECT_EQ(p[0], 0);
                else
                    EXPECT_GE(p[0], 250);
                EXPECT_EQ(p[1], 0);
            }
        }
}

// The picture as the reference reads it: "W H", then each row in hex.
std::string WriteRows(const qvtest::TempFolder& temp, const RgbaImage& image)
{
    // Each case overwrites the same file in the temp folder.
    const std::string path = temp / "picture.rows";
    FILE* file = std::fopen(path.c_str(), "w");
    // EXPECT_NE records the failure but still returns the path, so the caller carries on and the
    // reference run reports the missing file.
    EXPECT_NE(file, nullptr);
    if (file == nullptr)
        return path;
    std::fprintf(file, "%d %d\n", image.width, image.height);
    for (std::int32_t y = 0; y < image.height; ++y) {
        // Pixel(0, y) points at the start of the row, so x walks all width * 4 bytes of that row.
        for (std::int32_t x = 0; x < image.width * 4; ++x)
            std::fprintf(file, "%02x", image.Pixel(0, y)[x]);
        std::fputc('\n', file);
    }
    std::fclose(file);
    return path;
}

struct ReferenceCase {
    const char* name;
    std::int32_t sourceWidth, sourceHeight, width, height;
};
// The cases cover whole and fractional reductions, an enlargement, one side up and the other down,
// one-pixel sides, and 1 x 1 as source and as target.
const ReferenceCase kReferenceCases[] = {
    {"halved", 64, 48, 32, 24},
    {"by 2.08", 100, 75, 48, 36},
    {"by 6.06 and by 6.5", 97, 13, 16, 2},
    {"enlarged by 3.33", 12, 9, 40, 30},
    {"narrowed and heightened", 50, 20, 16, 48},
    {"one pixel wide", 1, 20, 1, 7},
    {"one pixel high, widened", 3, 1, 8, 1},
    {"one pixel to many", 1, 1, 4, 4},
    {"to one pixel", 9, 7, 1, 1},
};

TEST(ResampleKernels, MatchesAFloat64ImplementationOfTheDefinition)
{
    const qvtest::TempFolder temp("resample");
    for (const Kernel kernel : {Kernel::Lanczos3, Kernel::Mitchell})
        for (const auto& c : kReferenceCases) {
            SCOPED_TRACE(std::string(NameOf(kernel)) + ", " + c.name);
            const RgbaImage source = Mixed(c.sourceWidth, c.sourceHeight);
            const qvtest::PilImage reference = qvtest::RunPilScript(
                "resample_reference.py",
                {WriteRows(temp, source), std::to_string(c.width), std::to_string(c.height), NameOf(kernel)}, 4);
            // Without the reference script's runtime the test skips; any other failure is an
            // error.
            if (reference.status == qvtest::PilImage::Status::Unavailable)
                GTEST_SKIP() << "no reference: " << reference.message;
            ASSERT_EQ(reference.status, qvtest::PilImage::Status::Decoded) << reference.message;
            ASSERT_EQ(reference.width, c.width);
            ASSERT_EQ(reference.height, c.height);

            // The call without a light argument uses the overload's default.
            const RgbaImage ours = convert::Resample(source, c.width, c.height, kernel);
            double sum = 0;
            int largest = 0;
            for (std::size_t i = 0; i < ours.pixels.size(); ++i) {
                // i | 3 is the index of the alpha byte of the pixel that holds byte i.
                const int alpha = ours.pixels[i | 3];
                // Our straight colour is premultiplied with rounding before comparing, e.g. 200
                // under alpha 128 gives (25600 + 127) / 255 = 100; the reference's bytes are
                // compared as they are.
                const int premultiplied = (i & 3) == 3 ? alpha : (ours.pixels[i] * alpha + 127) / 255;
                const int difference = std::abs(premultiplied - reference.pixels[i]);
                sum += difference;
                largest = std::max(largest, difference);
            }
            // No sample may differ by more than 2, and the mean difference must stay below 0.3.
            EXPECT_LE(largest, 2);
            EXPECT_LT(sum / static_cast<double>(ours.pixels.size()), 0.3);
        }
}

// The reference gives straight colour in linear light; both are compared as
// premultiplied 8-bit values, where a colour under almost no alpha counts for little.
TEST(ResampleKernels, LinearLightMatchesAFloat64ImplementationOfTheDefinition)
{
    const qvtest::TempFolder temp("resample-linear");
    // The lambdas capture nothing, so they convert to the plain function pointers of the filters
    // table.
    const auto area = [](const RgbaImage& source, std::int32_t width, std::int32_t height) {
        return convert::ScaleArea(source, width, height, Light::Linear);
    };
    const auto lanczos = [](const RgbaImage& source, std::int32_t width, std::int32_t height) {
        return convert::Resample(source, width, height, Kernel::Lanczos3, Light::Linear);
    };
    const auto mitchell = [](const RgbaImage& source, std::int32_t width, std::int32_t height) {
        return convert::Resample(source, width, height, Kernel::Mitchell, Light::Linear);
    };
    const struct {
        const char* name;
        RgbaImage (*scale)(const RgbaImage&, std::int32_t, std::int32_t);
    } filters[] = {{"lanczos", lanczos}, {"mitchell", mitchell}, {"area", area}};
    const auto premultiplied = [](const std::uint8_t* pixels, std::size_t i) {
        const int alpha = pixels[i | 3];
        return (i & 3) == 3 ? alpha : (pixels[i] * alpha + 127) / 255;
    };
    for (const auto& f : filters)
        for (const auto& c : kReferenceCases) {
            SCOPED_TRACE(std::string(f.name) + ", " + c.name);
            const RgbaImage source = Mixed(c.sourceWidth, c.sourceHeight);
            const qvtest::PilImage reference = qvtest::RunPilScript(
                "resample_reference.py",
                {WriteRows(temp, source), std::to_string(c.width), std::to_string(c.height), f.name, "linear"}, 4);
            if (reference.status == qvtest::PilImage::Status::Unavailable)
                GTEST_SKIP() << "no reference: " << reference.message;
            ASSERT_EQ(reference.status, qvtest::PilImage::Status::Decoded) << reference.message;
            ASSERT_EQ(reference.width, c.width);
            ASSERT_EQ(reference.height, c.height);

            const RgbaImage ours = f.scale(source, c.width, c.height);
            ASSERT_EQ(ours.pixels.size(), reference.pixels.size());
            double sum = 0;
            int largest = 0;
            for (std::size_t i = 0; i < ours.pixels.size(); ++i) {
                const int difference =
                    std::abs(premultiplied(ours.pixels.data(), i) - premultiplied(reference.pixels.data(), i));
                sum += difference;
                largest = std::max(largest, difference);
            }
            // The limits are wider than in sRGB: at most 3 per sample, and under 0.5 on average.
            EXPECT_LE(largest, 3);
            EXPECT_LT(sum / static_cast<double>(ours.pixels.size()), 0.5);
        }
}

TEST(ResampleKernels, AJpegsRowsGoThroughTheSameKernel)
{
    // 40 x 30 to 16 x 12 is below three times the size at any DCT reduction, so
    // the picture is decoded whole and must give what Scale makes of it.
    testsupport::JpegShape photo;
    photo.width = 40;
    photo.height = 30;
    const testsupport::Bytes jpeg = testsupport::MakeJpeg(photo);
    // libjpeg's own decode, widened to opaque RGBA below, is the whole picture that Scale is
    // given.
    const testsupport::JpegDecode decoded = testsupport::DecodeWithLibjpeg(jpeg, testsupport::JpegOutput::Rgb);
    ASSERT_TRUE(decoded.complete) << decoded.message;
    RgbaImage whole;
    whole.width = decoded.width;
    whole.height = decoded.height;
    for (std::size_t i = 0; i < decoded.samples.size(); i += 3) {
        const std::uint8_t* rgb = &decoded.samples[i];
        whole.pixels.insert(whole.pixels.end(), {rgb[0], rgb[1], rgb[2], 255});
    }

    const qvtest::TempFolder temp("resample-jpeg");
    const std::string path = temp.WriteFile("p.jpg", jpeg);
    // 16 x 12 reduces, while 40 x 30 is the picture's own size.
    const std::pair<std::int32_t, std::int32_t> targets[] = {{16, 12}, {40, 30}};
    for (const Light light : {Light::Srgb, Light::Linear})
        for (const auto& [filter, kernel] : {std::pair{convert::Filter::Lanczos, Kernel::Lanczos3},
                                             std::pair{convert::Filter::Mitchell, Kernel::Mitchell}}) {
            SCOPED_TRACE(std::string(NameOf(kernel)) + (light == Light::Linear ? " in linear light" : ""));
            auto input = convert::OpenJpeg(path);
            ASSERT_TRUE(input) << input.Diagnostic();
            // Results come back one per target, in the order of targets.
            const auto scaled = convert::ScaleJpegSmoothly(**input, targets, filter, light);
            ASSERT_TRUE(scaled) << scaled.Diagnostic();
            ASSERT_EQ(scaled->size(), 2u);
            for (std::size_t i = 0; i < 2; ++i) {
                // The 1:1 target is a whole enlargement: nearest pixel, as Scale does.
                const RgbaImage expected = convert::Scale(whole, targets[i].first, targets[i].second, filter, light);
                EXPECT_EQ((*scaled)[i].pixels, expected.pixels) << targets[i].first << " x " << targets[i].second;
            }
        }
}

} // namespace
