// The converter's own readers (PNG, newer BMP, ICO with PNG and 256-pixel
// images) against PIL on pictures PIL and ImageMagick wrote, and on small
// pictures built here that show one rule each.

#include "picture/ico_format.h"
#include "picture/rgba/bmp_reader.h"
#include "picture/rgba/ico_reader.h"
#include "picture/rgba/png_reader.h"
#include "platform/gdi_types.h"
#include "tests/support/bmp_fixtures.h"
#include "tests/support/file_contents.h"
#include "tests/support/ico_fixtures.h"
#include "tests/support/rgba_fixtures.h"
#include "tests/support/pil_reference.h"
#include "tests/support/png_fixtures.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>

namespace {

using picture::RgbaImage;
using Bytes = std::vector<std::uint8_t>;

void ExpectSamePixels(const RgbaImage& ours, const qvtest::PilImage& pil)
{
    ASSERT_EQ(pil.status, qvtest::PilImage::Status::Decoded) << pil.message;
    ASSERT_EQ(ours.width, pil.width);
    ASSERT_EQ(ours.height, pil.height);
    int differing = 0;
    for (std::size_t i = 0; i < ours.pixels.size() && differing < 5; i += 4) {
        if (std::memcmp(&ours.pixels[i], &pil.pixels[i], 4) != 0) {
            ++differing;
            ADD_FAILURE() << "pixel " << i / 4 % ours.width << ", " << i / 4 / ours.width << ": ours "
                          << int(ours.pixels[i]) << " " << int(ours.pixels[i + 1]) << " " << int(ours.pixels[i + 2])
                          << " " << int(ours.pixels[i + 3]) << ", PIL's " << int(pil.pixels[i]) << " "
                          << int(pil.pixels[i + 1]) << " " << int(pil.pixels[i + 2]) << " " << int(pil.pixels[i + 3]);
        }
    }
}

TEST(RgbaReaders, PicturesOfOtherProgramsReadAsPilReadsThem)
{
    qvtest::TempFolder folder("rgba-fixtures");
    std::string why;
    const std::vector<std::string> names = testsupport::MakeRgbaFixtures(folder.path(), why);
    if (names.empty())
        GTEST_SKIP() << "no fixtures from PIL and ImageMagick: " << why;
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        const std::string path = folder / name;
        const std::string extension = name.substr(name.rfind('.'));
        if (extension == ".jpg")
            continue; // for the converter's scaling tests
        if (extension == ".ico") {
            const Bytes bytes = qvtest::ReadFileBytes(path);
            const auto images = picture::ReadIconImagesFile(path);
            ASSERT_TRUE(images) << images.Diagnostic();
            for (std::size_t i = 0; i < images->size(); ++i) {
                picture::ICONDIRENTRY entry{};
                std::memcpy(&entry, bytes.data() + 6 + 16 * i, sizeof entry);
                ExpectSamePixels((*images)[i], qvtest::RunPilScript("pil_icon_reference.py",
                                                                    {path, std::to_string(entry.dwImageOffset)}, 4));
            }
            continue;
        }
        const auto ours = extension == ".png" ? picture::ReadPngFile(path) : picture::ReadRgbaBmpFile(path);
        ASSERT_TRUE(ours) << ours.Diagnostic();
        ExpectSamePixels(*ours, qvtest::RunPilScript("pil_rgba_reference.py", {path}, 4));
    }
}

// --- PNG failures: each clear, fast, and without keeping anything. ---

TEST(PngReader, BrokenFilesFailWithAReasonQuickly)
{
    const Bytes good = testsupport::MakePng(3, 2, Bytes(24, 0x55));
    ASSERT_TRUE(picture::ReadPng(good));
    Bytes badCrc = good;
    badCrc[testsupport::kPngHeaderCrcAt] ^= 0x01;
    Bytes badDataCrc = good;
    badDataCrc[good.size() - 12 - 1] ^= 0x01; // the IDAT chunk's CRC, before IEND's 12 bytes
    // A big ancillary chunk, and one whose length runs past the end of the file.
    const Bytes huge = testsupport::WithChunkAfterHeader(good, testsupport::PngChunk("tEXt", Bytes(5 << 20, 'x')));
    Bytes endless = testsupport::WithChunkAfterHeader(good, testsupport::PngChunk("zTXt", Bytes(8, 'x')));
    endless[33] = 0x7F; // length 0x7F000008
    const struct {
        const char* name;
        Bytes bytes;
    } cases[] = {
        {"bad header CRC", badCrc},
        {"bad data CRC", badDataCrc},
        {"over the pixel cap", testsupport::WithHeaderSize(good, 20000, 20000)},
        {"ancillary chunk over the limit", huge},
        {"endless ancillary chunk", endless},
        {"cut in its data", Bytes(good.begin(), good.begin() + 50)},
        {"no signature", Bytes(good.begin() + 1, good.end())},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto start = std::chrono::steady_clock::now();
        const auto image = picture::ReadPng(c.bytes);
        EXPECT_FALSE(image);
        EXPECT_FALSE(image.Diagnostic().empty());
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    }
}

TEST(PngReader, SixteenBitSamplesKeepTheirHighByte)
{
    // 16-bit RGBA is not made by MakePng: patch the depth and double the samples.
    Bytes rgba16;
    for (std::uint8_t v : {0x12, 0xFF, 0x80, 0x00, 0xAB, 0xCD, 0x01, 0x7F})
        rgba16.push_back(v);
    // One pixel: R 0x12FF, G 0x8000, B 0xABCD, A 0x017F.
    Bytes png = testsupport::MakePng(2, 1, Bytes(8, 0)); // 2 x 1 at 8 bits has the raw size of 1 x 1 at 16
    png = testsupport::WithHeaderSize(png, 1, 1);
    // Depth 16: rebuild the header chunk by hand.
    Bytes header = testsupport::PngChunk("IHDR", {0, 0, 0, 1, 0, 0, 0, 1, 16, 6, 0, 0, 0});
    std::copy(header.begin(), header.end(), png.begin() + 8);
    // The stored block's data: filter byte 0 and the 8 sample bytes.
    const std::size_t data = 8 + 25 + 8 + 2 + 5;
    std::copy(rgba16.begin(), rgba16.end(), png.begin() + static_cast<std::ptrdiff_t>(data + 1));
    // The Adler-32 and CRC of IDAT must follow the new bytes.
    std::uint32_t a = 1, b = 0;
    for (std::size_t i = data; i < data + 9; ++i) {
        a = (a + png[i]) % 65521;
        b = (b + a) % 65521;
    }
    const std::uint32_t adler = b << 16 | a;
    for (int k = 0; k < 4; ++k)
        png[data + 9 + k] = static_cast<std::uint8_t>(adler >> (24 - 8 * k));
    const Bytes idatBody(png.begin() + 41, png.begin() + 41 + 2 + 5 + 9 + 4);
    const Bytes idat = testsupport::PngChunk("IDAT", idatBody);
    std::copy(idat.begin(), idat.end(), png.begin() + 33);
    const auto image = picture::ReadPng(png);
    ASSERT_TRUE(image) << image.Diagnostic();
    EXPECT_EQ(image->pixels, (Bytes{0x12, 0x80, 0xAB, 0x01}));
}

// --- BMP rules shown by small files built here. ---

// The shared builder's recipe with these tests' defaults: 4 x 2 pixels at 8
// bits, and no pixel data unless a test gives it.
testsupport::BmpShape SmallBmp()
{
    testsupport::BmpShape spec;
    spec.width = 4;
    spec.height = 2;
    spec.bitCount = 8;
    spec.pixels = Bytes{};
    return spec;
}

// A colour table of 0x00RRGGBB colours, its length stored in the header.
void SetPalette(testsupport::BmpShape& spec, const std::vector<std::uint32_t>& colours)
{
    spec.colours.clear();
    for (std::uint32_t c : colours)
        spec.colours.push_back({static_cast<std::uint8_t>(c), static_cast<std::uint8_t>(c >> 8),
                                static_cast<std::uint8_t>(c >> 16), 0});
    spec.clrUsed = static_cast<std::uint32_t>(colours.size());
}

// Pixel x, y as 0xRRGGBBAA.
std::uint32_t At(const RgbaImage& image, int x, int y)
{
    const std::uint8_t* p = image.Pixel(x, y);
    return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

TEST(RgbaBmpReader, RleEscapesDeltasAndClippingAndSkippedPixelsTransparent)
{
    testsupport::BmpShape rle4 = SmallBmp();
    rle4.bitCount = 4;
    rle4.compression = platform::BI_RLE4;
    rle4.width = 5;
    rle4.height = 3;
    SetPalette(rle4, {0x000000, 0xFF0000, 0x00FF00, 0x0000FF});
    rle4.pixels = Bytes{
        7, 0x12,          // bottom row: a run of 7 alternating 1, 2: clipped to 5 pixels
        0, 0,             // end of line
        0, 3, 0x31, 0x20, // absolute: 3, 1, 2 (padded to a whole word)
        0, 2, 1, 1,       // delta: right 1, up 1 (row 2, column 4)
        1, 0x30,          // one pixel of 3 at the top row's last column
        0, 1,             // end of picture
    };
    const auto image = picture::ReadRgbaBmp(testsupport::MakeBmp(rle4));
    ASSERT_TRUE(image) << image.Diagnostic();
    // Rows top first: row 0 is the file's last row.
    EXPECT_EQ(At(*image, 0, 2), 0xFF0000FFu);
    EXPECT_EQ(At(*image, 1, 2), 0x00FF00FFu);
    EXPECT_EQ(At(*image, 4, 2), 0xFF0000FFu);
    EXPECT_EQ(At(*image, 0, 1), 0x0000FFFFu);
    EXPECT_EQ(At(*image, 1, 1), 0xFF0000FFu);
    EXPECT_EQ(At(*image, 2, 1), 0x00FF00FFu);
    EXPECT_EQ(At(*image, 3, 1), 0u) << "skipped by the end of line: transparent";
    EXPECT_EQ(At(*image, 4, 0), 0x0000FFFFu) << "after the delta";
    EXPECT_EQ(At(*image, 0, 0), 0u) << "skipped by the delta: transparent";

    testsupport::BmpShape rle8 = rle4;
    rle8.bitCount = 8;
    rle8.compression = platform::BI_RLE8;
    rle8.pixels = Bytes{2, 3, 0, 3, 1, 2, 1, 0, 0, 1}; // run of two 3s, absolute 1 2 1 (padded), end of picture
    const auto eight = picture::ReadRgbaBmp(testsupport::MakeBmp(rle8));
    ASSERT_TRUE(eight) << eight.Diagnostic();
    EXPECT_EQ(At(*eight, 0, 2), 0x0000FFFFu);
    EXPECT_EQ(At(*eight, 2, 2), 0xFF0000FFu);
    EXPECT_EQ(At(*eight, 4, 2), 0xFF0000FFu);
    EXPECT_EQ(At(*eight, 0, 1), 0u);
}

TEST(RgbaBmpReader, MasksOfLongerHeadersAndTheAlphaRule)
{
    const struct {
        const char* name;
        std::uint32_t headerSize;
        std::uint32_t compression;
        std::uint32_t pixel; // one 32-bit pixel
        std::uint32_t alphaMask;
        std::uint32_t expected; // 0xRRGGBBAA
    } cases[] = {
        {"56-byte header, alpha mask", 56, platform::BI_BITFIELDS, 0x80112233, 0xFF000000, 0x11223380},
        {"124-byte header, alpha mask", 124, platform::BI_BITFIELDS, 0x40AABBCC, 0xFF000000, 0xAABBCC40},
        {"108-byte header, no alpha mask", 108, platform::BI_BITFIELDS, 0x40AABBCC, 0, 0xAABBCCFF},
        {"BI_RGB ignores the alpha mask", 124, platform::BI_RGB, 0x40AABBCC, 0xFF000000, 0xAABBCCFF},
        {"alpha all zero is opaque", 124, platform::BI_BITFIELDS, 0x00AABBCC, 0xFF000000, 0xAABBCCFF},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::BmpShape b = SmallBmp();
        b.headerSize = c.headerSize;
        b.compression = c.compression;
        b.bitCount = 32;
        b.width = 1;
        b.height = 1;
        b.masks = {0x00FF0000, 0x0000FF00, 0x000000FF, c.alphaMask};
        for (int k = 0; k < 4; ++k)
            b.pixels->push_back(static_cast<std::uint8_t>(c.pixel >> (8 * k)));
        const auto image = picture::ReadRgbaBmp(testsupport::MakeBmp(b));
        ASSERT_TRUE(image) << image.Diagnostic();
        EXPECT_EQ(At(*image, 0, 0), c.expected);
    }
    // 16 bits, 5-6-5 with a 1-bit-free layout: every channel widened with rounding.
    testsupport::BmpShape b = SmallBmp();
    b.headerSize = 56;
    b.compression = platform::BI_BITFIELDS;
    b.bitCount = 16;
    b.width = 2;
    b.height = 1;
    b.masks = {0xF800, 0x07E0, 0x001F, 0};
    b.pixels = Bytes{0xFF, 0xFF, 0x10, 0x84}; // white; 10000 100000 10000
    const auto image = picture::ReadRgbaBmp(testsupport::MakeBmp(b));
    ASSERT_TRUE(image) << image.Diagnostic();
    EXPECT_EQ(At(*image, 0, 0), 0xFFFFFFFFu);
    EXPECT_EQ(At(*image, 1, 0), 0x848284FFu); // 16/31, 32/63, 16/31 of 255, rounded
}

TEST(RgbaBmpReader, RefusesWhatItCannotReadAndKeepsTheRowsOfACutFile)
{
    testsupport::BmpShape jpeg = SmallBmp();
    jpeg.compression = 4;
    jpeg.bitCount = 24;
    testsupport::BmpShape rleWrongDepth = SmallBmp();
    rleWrongDepth.compression = platform::BI_RLE8;
    rleWrongDepth.bitCount = 4;
    testsupport::BmpShape huge = SmallBmp();
    huge.width = 1 << 15;
    huge.height = 1 << 15;
    for (const testsupport::BmpShape& b : {jpeg, rleWrongDepth, huge}) {
        const auto image = picture::ReadRgbaBmp(testsupport::MakeBmp(b));
        EXPECT_FALSE(image);
        EXPECT_FALSE(image.Diagnostic().empty());
    }
    testsupport::BmpShape two = SmallBmp();
    two.bitCount = 2;
    two.width = 3;
    two.height = 2;
    SetPalette(two, {0x000000, 0x102030, 0x405060, 0x708090});
    two.pixels = Bytes{0b01101100, 0, 0, 0}; // bottom row 1, 2, 3; the top row missing
    const auto image = picture::ReadRgbaBmp(testsupport::MakeBmp(two));
    ASSERT_TRUE(image) << image.Diagnostic();
    EXPECT_EQ(At(*image, 0, 1), 0x102030FFu);
    EXPECT_EQ(At(*image, 2, 1), 0x708090FFu);
    EXPECT_EQ(At(*image, 0, 0), 0u) << "a row the file does not hold stays transparent";
}

// --- ICO rules. ---

// An icon file of one classic 32-bit image of size x size: alpha bytes `alpha`,
// the AND mask set on the left half.
Bytes ClassicIcon(int size, std::uint8_t alpha)
{
    testsupport::IcoImageFixture image;
    image.size = size;
    image.pixel = [alpha](int, int) { return std::uint32_t{alpha} << 24 | 0x102030; };
    image.transparent = [size](int x, int) { return x < size / 2; };
    testsupport::IcoFileFixture file;
    file.images.push_back(std::move(image));
    return testsupport::MakeIco(file);
}

TEST(RgbaIcoReader, AlphaFromTheFourthBytesOrElseTheAndMask)
{
    const auto withAlpha = picture::ReadIconImages(ClassicIcon(256, 0x90));
    ASSERT_TRUE(withAlpha) << withAlpha.Diagnostic();
    ASSERT_EQ(withAlpha->size(), 1u);
    EXPECT_EQ((*withAlpha)[0].width, 256) << "width byte 0 is 256";
    EXPECT_EQ(At((*withAlpha)[0], 0, 0), 0x10203090u) << "the alpha bytes rule over the mask";

    const auto zeroAlpha = picture::ReadIconImages(ClassicIcon(8, 0));
    ASSERT_TRUE(zeroAlpha) << zeroAlpha.Diagnostic();
    EXPECT_EQ(At((*zeroAlpha)[0], 0, 3) & 0xFF, 0u) << "masked";
    EXPECT_EQ(At((*zeroAlpha)[0], 7, 3), 0x102030FFu) << "not masked";
}

TEST(RgbaIcoReader, PngImagesAndBadEntries)
{
    const Bytes file = testsupport::IconOfOneImage(
        2, testsupport::MakePng(2, 2, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}));
    const auto images = picture::ReadIconImages(file);
    ASSERT_TRUE(images) << images.Diagnostic();
    EXPECT_EQ(At((*images)[0], 1, 1), 0x0D0E0F10u);

    Bytes beyond = file;
    beyond[6 + 8] = 0xFF; // dwBytesInRes past the end
    Bytes wrongWidth = file;
    wrongWidth[6] = 3;
    Bytes badPng = file;
    badPng[22 + testsupport::kPngHeaderCrcAt] ^= 1;
    for (const Bytes& bad : {beyond, wrongWidth, badPng}) {
        const auto refused = picture::ReadIconImages(bad);
        EXPECT_FALSE(refused);
        EXPECT_NE(refused.Diagnostic().find("Icon image 0"), std::string::npos) << refused.Diagnostic();
    }
}

TEST(RgbaIcoReader, BestImageIsTheSmallestAtLeastTheSizeElseTheLargest)
{
    std::vector<picture::StoredIconImage> images(4);
    const int widths[] = {32, 16, 256, 48};
    for (std::size_t i = 0; i < 4; ++i)
        images[i].image.width = widths[i];
    EXPECT_EQ(picture::BestImageFor(images, 16)->image.width, 16);
    EXPECT_EQ(picture::BestImageFor(images, 20)->image.width, 32);
    EXPECT_EQ(picture::BestImageFor(images, 49)->image.width, 256);
    images.pop_back();
    images.erase(images.begin() + 2);
    EXPECT_EQ(picture::BestImageFor(images, 64)->image.width, 32);
    EXPECT_EQ(picture::BestImageFor({}, 16), nullptr);
}

// Among images of one size the deepest wins, whether or not it is larger than
// asked, and the first of equally deep ones; a smaller deeper image never
// beats one of the right size.
TEST(RgbaIcoReader, BestImageIsTheDeepestOfItsSizeAndTheFirstOfEqualOnes)
{
    const struct {
        int width;
        int bits;
    } stored[] = {{32, 8}, {32, 32}, {48, 4}, {48, 32}, {48, 32}, {16, 32}, {24, 24}};
    std::vector<picture::StoredIconImage> images;
    for (const auto& each : stored) {
        picture::StoredIconImage image;
        image.image.width = image.image.height = each.width;
        image.storage.bitsPerPixel = each.bits;
        images.push_back(image);
    }
    const struct {
        int size;
        std::ptrdiff_t index;
    } cases[] = {{32, 1}, {30, 1}, {40, 3}, {64, 3}, {16, 5}, {24, 6}, {8, 5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        EXPECT_EQ(picture::BestImageFor(images, c.size) - images.data(), c.index);
    }
}

} // namespace
