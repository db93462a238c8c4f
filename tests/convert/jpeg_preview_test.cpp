// The streamed JPEG preview against the whole-picture path (the JPEG reader's
// bitmap painted by PaintPreview): every pixel of every capture must agree,
// for every way a JPEG can be coded and for pictures much wider or taller than
// the icon, so that the rows skipped, the upsampling across skipped rows and
// the dithering of grayscale all come out as a full decode gives them.

#include "convert/jpeg_preview.h"
#include "icon/preview_painter.h"
#include "picture/picture_loader.h"
#include "picture/raster_bitmap.h"
#include "tests/support/gdi_test_helpers.h"
#include "tests/support/jpeg_fixtures.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using picture::TRasterBitmap;
using testsupport::JpegKind;
using testsupport::JpegShape;

using gdi_test::kWhite;
constexpr int kSizes[] = {16, 48, 128, 256};

JpegShape Recipe(int width, int height, JpegKind kind, bool progressive = false, int lumaH = 2, int lumaV = 2)
{
    JpegShape recipe;
    recipe.width = width;
    recipe.height = height;
    recipe.kind = kind;
    recipe.progressive = progressive;
    recipe.lumaH = lumaH;
    recipe.lumaV = lumaV;
    return recipe;
}

// The first pixel where the two captures differ, as text; empty when none does.
std::string FirstDifference(TRasterBitmap& full, TRasterBitmap& streamed)
{
    if (full.Width() != streamed.Width() || full.Height() != streamed.Height()) {
        return "sizes differ";
    }
    for (int y = 0; y < full.Height(); ++y) {
        for (int x = 0; x < full.Width(); ++x) {
            if (full.ReadPixel(x, y) != streamed.ReadPixel(x, y)) {
                return "pixel " + std::to_string(x) + ", " + std::to_string(y) + ": " +
                       std::to_string(full.ReadPixel(x, y)) + " in full, " + std::to_string(streamed.ReadPixel(x, y)) +
                       " streamed";
            }
        }
    }
    return {};
}

// The file at `path` opened and its previews painted at every size.
platform::Expected<convert::JpegCaptures> PaintPreviews(const std::string& path)
{
    platform::Expected<std::unique_ptr<convert::JpegInput>> input = convert::OpenJpeg(path);
    if (!input) {
        return platform::Failure{input.Diagnostic()};
    }
    return convert::PaintJpegPreviews(**input, kSizes, kWhite);
}

// Paints the whole-picture path and the streamed one at every size and compares them.
void ExpectSameAsFullDecode(const std::string& path)
{
    const picture::TPictureLoad load = picture::LoadPicture(path);
    ASSERT_TRUE(load.Bitmap && !load.Bitmap->IsEmpty()) << load.Diagnostic;
    const platform::Expected<convert::JpegCaptures> previews = PaintPreviews(path);
    ASSERT_TRUE(previews) << previews.Diagnostic();
    ASSERT_EQ(previews->size(), std::size(kSizes));
    for (std::size_t i = 0; i < std::size(kSizes); ++i) {
        const int size = kSizes[i];
        const auto full = TRasterBitmap::CreateDeviceBitmap(size, size);
        icon::PaintPreview(full->GetCanvas()->Handle(), platform::RECT{0, 0, size, size}, *load.Bitmap, kWhite);
        EXPECT_EQ(FirstDifference(*full, *(*previews)[i]), "") << "at " << size << " x " << size;
    }
}

TEST(JpegStreamedPreview, EveryCodingGivesTheFullDecodesPixels)
{
    const struct {
        const char* name;
        JpegShape recipe;
    } cases[] = {
        {"baseline 4:2:0", Recipe(333, 201, JpegKind::Ycc)},
        {"baseline 4:2:0 tall", Recipe(17, 1000, JpegKind::Ycc)},
        {"baseline 4:2:2 wide", Recipe(1000, 17, JpegKind::Ycc, false, 2, 1)},
        {"baseline 4:2:2 tall", Recipe(17, 1000, JpegKind::Ycc, false, 2, 1)},
        {"baseline 4:4:4", Recipe(333, 201, JpegKind::Ycc, false, 1, 1)},
        {"baseline 4:4:4 tall", Recipe(17, 1000, JpegKind::Ycc, false, 1, 1)},
        {"progressive 4:2:0", Recipe(333, 201, JpegKind::Ycc, true)},
        {"progressive 4:2:0 tall", Recipe(17, 1000, JpegKind::Ycc, true)},
        {"progressive 4:2:2 wide", Recipe(1000, 17, JpegKind::Ycc, true, 2, 1)},
        {"progressive 4:4:4 tall", Recipe(17, 1000, JpegKind::Ycc, true, 1, 1)},
        {"rgb", Recipe(333, 201, JpegKind::Rgb)},
        {"grayscale", Recipe(333, 201, JpegKind::Gray)},
        {"grayscale tall", Recipe(17, 1000, JpegKind::Gray)},
        {"grayscale progressive wide", Recipe(1000, 17, JpegKind::Gray, true)},
        {"cmyk with Adobe marker", Recipe(333, 201, JpegKind::Cmyk)},
        {"cmyk with Adobe marker, tall", Recipe(17, 1000, JpegKind::Cmyk)},
        {"ycck progressive", Recipe(1000, 17, JpegKind::Ycck, true)},
        {"one pixel", Recipe(1, 1, JpegKind::Ycc)},
    };
    qvtest::TempFolder temp;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + ", " + std::to_string(c.recipe.width) + " x " +
                     std::to_string(c.recipe.height));
        ExpectSameAsFullDecode(temp.WriteFile("picture.jpg", testsupport::MakeJpeg(c.recipe)));
    }
    JpegShape noMarker = Recipe(333, 201, JpegKind::Cmyk);
    noMarker.adobeMarker = false;
    SCOPED_TRACE("cmyk without Adobe marker");
    ExpectSameAsFullDecode(temp.WriteFile("picture.jpg", testsupport::MakeJpeg(noMarker)));
}

// Data that ends early ends the picture (the library fills the rest); both
// paths must fill it the same way, skipped rows or not.
TEST(JpegStreamedPreview, TruncatedDataGivesTheFullDecodesPixels)
{
    qvtest::TempFolder temp;
    for (const JpegShape& recipe : {Recipe(333, 201, JpegKind::Ycc), Recipe(17, 1000, JpegKind::Gray)}) {
        testsupport::Bytes bytes = testsupport::MakeJpeg(recipe);
        bytes.resize(bytes.size() * 3 / 5);
        SCOPED_TRACE(recipe.kind == JpegKind::Gray ? "grayscale" : "colour");
        ExpectSameAsFullDecode(temp.WriteFile("cut.jpg", bytes));
    }
}

// Whatever fails leaves the reason to the JPEG reader: nothing is painted.
TEST(JpegStreamedPreview, PaintsNothingWhenThePictureCannotBeRead)
{
    qvtest::TempFolder temp;
    testsupport::Bytes header = testsupport::MakeJpeg(Recipe(40, 30, JpegKind::Ycc));
    header.resize(testsupport::FindFrame(header) + 4); // the frame header cut in the middle
    const struct {
        const char* name;
        std::string path;
    } cases[] = {
        {"missing file", temp / "missing.jpg"},
        {"empty file", temp.WriteFile("empty.jpg", {})},
        {"not a JPEG", temp.WriteFile("text.jpg", {'h', 'e', 'l', 'l', 'o'})},
        {"header cut short", temp.WriteFile("cut.jpg", header)},
        {"a folder", temp.path().string()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const platform::Expected<convert::JpegCaptures> previews = PaintPreviews(c.path);
        EXPECT_FALSE(previews);
        EXPECT_NE(previews.Diagnostic(), "");
    }
}

} // namespace
