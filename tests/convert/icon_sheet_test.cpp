// The icon sheet's pieces that the converter's run does not show on its own:
// the storage each label names, read from the image data rather than the
// directory, and the built-in font drawing every character a label uses.
// Finding the images in a sheet is tests/cli/icon_sheet_test.cpp, with PIL.

#include "convert/bitmap_font.h"
#include "convert/icon_sheet.h"
#include "picture/rgba/ico_reader.h"
#include "tests/support/ico_fixtures.h"
#include "tests/support/png_fixtures.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

using testsupport::IcoFileFixture;
using testsupport::IcoImageFixture;

TEST(IconSheetLabel, NamesTheStorageTheImageDataHas)
{
    IcoFileFixture file;
    for (const int bits : {1, 4, 8, 16, 24, 32}) {
        IcoImageFixture image;
        image.size = 16;
        image.bitCount = bits;
        file.images.push_back(image);
    }
    // The directory says 8 bits; the PNG's own header says 8-bit RGBA.
    IcoImageFixture png;
    png.bitCount = 8;
    png.widthByte = png.heightByte = 2;
    png.payload = testsupport::MakePng(2, 2, std::vector<std::uint8_t>(16, 200));
    file.images.push_back(png);

    const auto images = picture::ReadStoredIconImages(testsupport::MakeIco(file));
    ASSERT_TRUE(images) << images.Diagnostic();
    std::vector<std::string> labels;
    for (const picture::StoredIconImage& stored : *images) {
        labels.push_back(convert::SheetLabel(stored));
    }
    EXPECT_EQ(labels, (std::vector<std::string>{"16x16 BMP 1", "16x16 BMP 4", "16x16 BMP 8", "16x16 BMP 16",
                                                "16x16 BMP 24", "16x16 BMP 32", "2x2 PNG 32"}));
}

TEST(IconSheetLabel, AnIconThatCannotBeReadGivesNoSheet)
{
    const std::vector<std::uint8_t> notAnIcon = {0, 0, 7, 0, 1, 0};
    const auto sheet = convert::IconSheetPng(notAnIcon);
    ASSERT_FALSE(sheet);
    EXPECT_EQ(sheet.Diagnostic(), "the icon cannot be read back: Not an icon or cursor file");
}

// Each character alone, drawn at scale 1: its pixels as a string of 0 and 1.
std::string Drawn(char c)
{
    picture::RgbaImage image;
    image.width = convert::kGlyphWidth;
    image.height = convert::kGlyphHeight;
    image.pixels.assign(static_cast<std::size_t>(image.width * image.height) * 4, 0);
    convert::DrawText(image, 0, 0, std::string(1, c), 1, {255, 255, 255});
    std::string bits;
    for (std::size_t i = 3; i < image.pixels.size(); i += 4) {
        bits += image.pixels[i] != 0 ? '1' : '0';
    }
    return bits;
}

TEST(BitmapFont, EveryLabelCharacterHasAGlyphOfItsOwn)
{
    const std::string characters = "0123456789xBMPNG";
    std::set<std::string> shapes;
    for (const char c : characters) {
        SCOPED_TRACE(std::string(1, c));
        EXPECT_TRUE(convert::HasGlyph(c));
        const std::string shape = Drawn(c);
        EXPECT_NE(shape.find('1'), std::string::npos) << "blank";
        EXPECT_TRUE(shapes.insert(shape).second) << "drawn as another character is";
    }
    EXPECT_TRUE(convert::HasGlyph(' '));
    EXPECT_EQ(Drawn(' ').find('1'), std::string::npos);
    // A character without a glyph shows, as a box, rather than vanishing.
    EXPECT_FALSE(convert::HasGlyph('?'));
    EXPECT_NE(Drawn('?').find('1'), std::string::npos);
}

TEST(BitmapFont, DrawsEachGlyphPixelAsAScaledSquareAndClipsAtTheEdge)
{
    picture::RgbaImage image;
    image.width = 9;
    image.height = 13;
    image.pixels.assign(static_cast<std::size_t>(image.width * image.height) * 4, 0);
    // '1' at scale 2 from 0, 0: its top row (00100) is column 2, pixels 4 and 5,
    // and its bottom row (01110) runs past the 13th row, which is cut off.
    convert::DrawText(image, 0, 0, "1", 2, {10, 20, 30});
    EXPECT_EQ(image.Pixel(4, 0)[3], 255);
    EXPECT_EQ(image.Pixel(5, 1)[0], 10);
    EXPECT_EQ(image.Pixel(3, 0)[3], 0);
    EXPECT_EQ(image.Pixel(6, 0)[3], 0);
    EXPECT_EQ(image.Pixel(2, 12)[3], 255);
    EXPECT_EQ(convert::TextWidth("48x48", 2), (5 * 6 - 1) * 2);
}

} // namespace
