// A PNG's icon images made from its streamed rows, one scaler per size, are
// those made from the whole picture, byte for byte: for every filter, both
// ways, in linear light, at reductions, enlargements and whole enlargements,
// for every colour type and bit depth.

#include "convert/author_view.h"
#include "convert/png_entries.h"
#include "picture/rgba/png_reader.h"
#include "tests/support/png_fixtures.h"
#include "tests/support/rgba_fixtures.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using convert::Filter;
using convert::Light;
using picture::RgbaImage;

// A tall picture with alpha: many source rows for each output row, edges of every kind.
std::vector<std::uint8_t> TallPicture(std::uint32_t width, std::uint32_t height)
{
    // Values wrap in 8 bits, so red repeats every 52 columns and green every 256 rows, giving
    // sharp steps in both directions.
    std::vector<std::uint8_t> rgba;
    for (std::uint32_t y = 0; y < height; ++y)
        for (std::uint32_t x = 0; x < width; ++x) {
            // The left quarter is fully transparent and keeps its colour, which tests that hidden
            // colour does not leak into the output.
            const std::uint8_t alpha = x < width / 4 ? 0 : static_cast<std::uint8_t>((x * 7 + y * 3) % 256);
            rgba.insert(rgba.end(), {static_cast<std::uint8_t>(x * 5), static_cast<std::uint8_t>(y),
                                     static_cast<std::uint8_t>((x ^ y) * 3), alpha});
        }
    return rgba;
}

TEST(PngStreaming, IconImagesAreThoseOfTheWholePicture)
{
    qvtest::TempFolder folder("png-streaming");
    std::string why;
    // On failure, why holds the reason, which is shown in the skip message.
    std::vector<std::string> names = testsupport::MakeRgbaFixtures(folder.path(), why);
    // Only the PNG fixtures apply, because the streamed path under test reads PNG.
    std::erase_if(names, [](const std::string& name) { return !name.ends_with(".png"); });
    if (names.empty())
        GTEST_SKIP() << "no fixtures from PIL and ImageMagick: " << why;
    // 61 x 700 adds a picture whose height is far larger than any target, so each output row is
    // built from many streamed rows.
    folder.WriteFile("tall.png", testsupport::MakePng(61, 700, TallPicture(61, 700)));
    names.push_back("tall.png");

    // 23 x 17 fixtures: 7 and 16 reduce, 46 doubles them (a whole enlargement), 100 enlarges.
    const int sizes[] = {7, 16, 46, 100, 256};
    // Mitchell and Nearest are tried only in sRGB; Area and Lanczos are tried in both lights.
    const struct {
        Filter filter;
        Light light;
    } filters[] = {{Filter::Nearest, Light::Srgb}, {Filter::Area, Light::Srgb},     {Filter::Lanczos, Light::Srgb},
                   {Filter::Mitchell, Light::Srgb}, {Filter::Area, Light::Linear}, {Filter::Lanczos, Light::Linear}};
    for (const std::string& name : names) {
        const auto whole = picture::ReadPngFile(folder / name);
        ASSERT_TRUE(whole) << name << ": " << whole.Diagnostic();
        for (const bool onWhite : {true, false})
            for (const auto& [filter, light] : filters) {
                SCOPED_TRACE(name + (onWhite ? " on white" : " own way") + ", filter " +
                             std::to_string(static_cast<int>(filter)) + (light == Light::Linear ? ", linear" : ""));
                convert::IconOptions options;
                options.filter = filter;
                options.linear = light == Light::Linear;
                convert::PictureNotes notes;
                // The streamed path gets the file's path and makes every size in one pass over its
                // rows.
                const auto streamed = convert::PngIconImages(folder / name, sizes, onWhite, options, notes);
                ASSERT_TRUE(streamed) << streamed.Diagnostic();
                // One image per requested size is expected, in the order of sizes.
                ASSERT_EQ(streamed->size(), std::size(sizes));
                // The whole-picture reference goes through the same colour conversion, chosen by
                // the same options and background, and writes to the same notes.
                RgbaImage inSrgb = *whole;
                convert::ConvertToSrgb(inSrgb, convert::ManagesColour(options, onWhite), notes);
                for (std::size_t i = 0; i < std::size(sizes); ++i) {
                    const RgbaImage expected = convert::UprightIconPixels(
                        inSrgb, inSrgb.facts.orientation, sizes[i], onWhite, filter, light, 0);
                    EXPECT_EQ((*streamed)[i].width, sizes[i]);
                    // EXPECT_TRUE on == keeps a mismatch report to the size alone, instead of
                    // printing every pixel byte.
                    EXPECT_TRUE((*streamed)[i].pixels == expected.pixels) << "size " << sizes[i];
                }
            }
    }
}

TEST(PngStreaming, AFileThatCannotBeReadSaysWhy)
{
    const qvtest::TempFolder folder("png-streaming-broken");
    // 24 bytes are 3 x 2 RGBA pixels; cutting the encoded file to 50 bytes leaves a PNG that
    // cannot be read through.
    const auto good = testsupport::MakePng(3, 2, std::vector<std::uint8_t>(24, 0x55));
    const std::string path = folder.WriteFile("cut.png", {good.begin(), good.begin() + 50});
    const int sizes[] = {16};
    convert::PictureNotes notes;
    const auto images = convert::PngIconImages(path, sizes, false, convert::IconOptions{}, notes);
    ASSERT_FALSE(images);
    // The streamed path must fail with the same diagnostic the whole-file reader gives for the
    // same file.
    EXPECT_EQ(images.Diagnostic(), picture::ReadPngFile(path).Diagnostic());
}

} // namespace
