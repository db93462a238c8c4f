// The ICO writer: the bytes of the file it writes for every kind of image,
// its contract checks, short writes, and what a save leaves on disk.

#include "icon/ico_writer.h"
#include "icon/icon_object.h"
#include "platform/gdi.h"
#include "platform/stream.h"
#include "tests/icon/ico_bytes.h"
#include "tests/support/file_contents.h"
#include "tests/support/gdi_test_helpers.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

using gdi_test::Bitmap;
using gdi_test::Grid;
using gdi_test::Px;
using platform::Outcome;
using icon::TIconObject;
using ico_test::Bytes;
using ico_test::IcoFile;
using ico_test::ParseIco;
using platform::COLORREF;
using platform::HBITMAP;
using platform::RGB;

// Colours that every depth the writer produces holds exactly, so a pixel
// written at any depth reads back as its source colour.
using gdi_test::kBlack;
using gdi_test::kWhite;
// Tests the ICO writer by building icons from pixel grids through the platform GDI calls, writing
// them to a memory stream or a file, and reading the bytes back with ParseIco so each directory
// entry, header, colour table, pixel and mask bit can be checked. Grids become device, monochrome
// or DIB-section bitmaps, which are either paired into icon objects and written with WriteIcons,
// or passed as raw colour/mask pairs to WriteIconImages. The contract tests check each diagnostic
// and how many bytes reached the stream before the check fired, ShortStream caps what a stream
// accepts, and the save tests compare folder snapshots taken before and after. DisplayDepth
// objects set the depth of device bitmaps made while they live, so where an icon is created
// matters.
const std::vector<COLORREF> kExactColours = {kBlack, kWhite, RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255),
                                             RGB(255, 255, 0)};
// For images that hold only two colours: 1-bit sections and monochrome icons.
const std::vector<COLORREF> kBlackWhite = {kBlack, kWhite};

// Colours cycle by x + 2 * y, so each row starts two colours further on; with the six exact
// colours, pixel (1,2) takes colours[5 % 6], yellow.
Grid Pattern(int width, int height, const std::vector<COLORREF>& colours)
{
    // The fill value is overwritten for every pixel below.
    Grid grid = gdi_test::Filled(width, height, 0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            grid[y][x] = colours[static_cast<std::size_t>(x + 2 * y) % colours.size()];
    return grid;
}

// A mask with transparent (white, 1) pixels scattered over every row.
Grid MaskPattern(int width, int height)
{
    Grid grid = gdi_test::Filled(width, height, kBlack);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if ((3 * x + y) % 5 == 0)
                grid[y][x] = kWhite;
    return grid;
}

// Reads row 0, so the grid must have at least one row.
int WidthOf(const Grid& pixels) { return static_cast<int>(pixels[0].size()); }
int HeightOf(const Grid& pixels) { return static_cast<int>(pixels.size()); }

// A bitmap at the current display depth; callers wrap the handle in a Bitmap.
HBITMAP DeviceImage(const Grid& pixels)
{
    const HBITMAP bitmap = gdi_test::MakeDeviceBitmap(WidthOf(pixels), HeightOf(pixels));
    gdi_test::WritePixels(bitmap, pixels);
    return bitmap;
}

// A 1-bit bitmap, so white pixels become set mask bits.
HBITMAP MaskImage(const Grid& pixels)
{
    const HBITMAP bitmap = gdi_test::MakeMonoBitmap(WidthOf(pixels), HeightOf(pixels));
    gdi_test::WritePixels(bitmap, pixels);
    return bitmap;
}

std::unique_ptr<TIconObject> MakeIcon(const Grid& colour, const Grid& mask)
{
    const Bitmap colourImage(DeviceImage(colour)), maskImage(MaskImage(mask));
    // True marks an icon, the two zeros are the hotspot, and the mask handle comes before the
    // colour handle.
    const platform::ICONINFO info{true, 0, 0, maskImage, colourImage};
    auto icon = TIconObject::CreateIconObject();
    icon->SetHandle(platform::CreateIconIndirect(&info));
    // A null handle is reported without stopping the test, so later checks still run.
    EXPECT_FALSE(icon->IsEmpty()) << "CreateIconIndirect failed";
    return icon;
}

// A square icon with the six exact colours and the scattered mask.
std::unique_ptr<TIconObject> MakeIcon(int size)
{
    return MakeIcon(Pattern(size, size, kExactColours), MaskPattern(size, size));
}

// The images are colour/mask pairs and highestIndex is the index of the last handle, so one pair
// needs 1. With `outcome` the failure goes back to the caller; without it any failure fails the
// test. The stream's bytes are returned either way, so a partial write can be measured.
Bytes WriteImages(const std::vector<HBITMAP>& images, int highestIndex, Outcome* outcome = nullptr)
{
    platform::TMemoryStream stream;
    const Outcome failure = icon::WriteIconImages(images, highestIndex, stream);
    if (outcome != nullptr)
        *outcome = failure;
    else
        EXPECT_FALSE(failure) << failure->diagnostic;
    return stream.Bytes();
}

// The highest index is one less than the count: 0 for a single icon. Any failure fails the test.
Bytes WriteIconsToMemory(std::vector<TIconObject*> icons)
{
    platform::TMemoryStream stream;
    const Outcome failure = icon::WriteIcons(icons, static_cast<int>(icons.size()) - 1, stream);
    EXPECT_FALSE(failure) << failure->diagnostic;
    return stream.Bytes();
}

// Why a write failed; empty when it went through.
std::string DiagnosticOf(const Outcome& outcome) { return outcome ? outcome->diagnostic : std::string(); }

std::uint32_t Le32(const Bytes& bytes, std::size_t at)
{
    // The top byte is widened before the shift of 24, which would otherwise work on a promoted
    // int.
    return bytes[at] | (bytes[at + 1] << 8) | (bytes[at + 2] << 16) | (static_cast<std::uint32_t>(bytes[at + 3]) << 24);
}
std::uint16_t Le16(const Bytes& bytes, std::size_t at)
{
    return static_cast<std::uint16_t>(bytes[at] | (bytes[at + 1] << 8));
}

// Every pixel of an image has its source colour and its mask bit.
void ExpectPixels(const ico_test::IcoImage& image, const Grid& colour, const Grid& mask)
{
    // Rows come from XorRows, so a monochrome icon's grids are as tall as its whole mask.
    for (int y = 0; y < image.XorRows(); ++y)
        for (int x = 0; x < image.Width(); ++x) {
            ASSERT_EQ(Px(image.Color(x, y)), colour[y][x]) << "pixel " << x << "," << y;
            // The AND bit must be 1 exactly where the mask grid is white.
            ASSERT_EQ(image.AndBit(x, y), mask[y][x] == kWhite) << "mask bit " << x << "," << y;
        }
}

// Row padding is written as zeros.
void ExpectZeroPadding(const ico_test::IcoImage& image)
{
    // Bytes a row needs, rounded up: a 5-pixel 24-bit row uses 15 bytes of its 16-byte stride, so
    // byte 15 must be zero.
    const std::size_t used = (static_cast<std::size_t>(image.Width()) * image.header.biBitCount + 7) / 8;
    for (int y = 0; y < image.XorRows(); ++y)
        for (std::size_t i = used; i < image.Stride(); ++i)
            ASSERT_EQ(image.XorRow(y)[i], 0) << "row " << y << " byte " << i;
}

// ---- files on disk ---------------------------------------------------------------

// A folder of its own for each test.
class TempFolder : public qvtest::TempFolder {
public:
    // Each test gets its own folder with this prefix.
    TempFolder() : qvtest::TempFolder("qv-ico-writer-") {}
};

// Binary mode so the planted bytes land unchanged; used to put old content where a save will go.
void WriteFile(const std::string& path, const Bytes& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

using qvtest::FileSizeLimit;

// ---- the file layout -------------------------------------------------------------

TEST(IcoFileLayout, Writes32By32TrueColourIconByteForByte)
{
    constexpr int N = 32;
    Grid colour = gdi_test::Filled(N, N, 0);
    for (int y = 0; y < N; ++y)
        for (int x = 0; x < N; ++x)
            colour[y][x] = gdi_test::Tag(y * N + x);
    const Grid mask = MaskPattern(N, N);
    const auto iconObject = MakeIcon(colour, mask);

    const TempFolder folder;
    iconObject->SaveToFile(folder / "tag.ico");
    const Bytes file = qvtest::ReadFileBytes(folder / "tag.ico");

    // Header 40, then 4 bytes a pixel, then one 4-byte mask row per pixel row: 40 + 4096 + 128 =
    // 4264, and 4286 with the 22-byte directory.
    constexpr std::uint32_t kImageBytes = 40 + 4 * N * N + 4 * N;
    ASSERT_EQ(file.size(), 22 + kImageBytes);
    // ICONDIR: reserved 0, type 1, count 1, each a little-endian word.
    EXPECT_EQ(Bytes(file.begin(), file.begin() + 6), (Bytes{0, 0, 1, 0, 1, 0}));
    // Entry: width and height 32, no colour count, reserved 0, planes 0, 32 bits; its size sits at
    // 14 and its offset at 18.
    EXPECT_EQ(Bytes(file.begin() + 6, file.begin() + 14), (Bytes{N, N, 0, 0, 0, 0, 32, 0}));
    EXPECT_EQ(Le32(file, 14), kImageBytes);
    EXPECT_EQ(Le32(file, 18), 22u);

    // The BITMAPINFOHEADER starts at 22, with a height of 2N for the XOR image plus the AND mask.
    EXPECT_EQ(Le32(file, 22), 40u);
    EXPECT_EQ(Le32(file, 26), std::uint32_t{N});
    EXPECT_EQ(Le32(file, 30), std::uint32_t{2 * N});
    EXPECT_EQ(Le16(file, 34), 1);
    EXPECT_EQ(Le16(file, 36), 32);
    EXPECT_EQ(Le32(file, 38), 0u);
    // biSizeImage here counts the whole image, header included, as the entry's size does.
    EXPECT_EQ(Le32(file, 42), kImageBytes);
    // Resolution and colour counts are zero; pixels begin at 62 = 22 + 40.
    EXPECT_EQ(Bytes(file.begin() + 46, file.begin() + 62), Bytes(16, 0));

    // Pixels blue, green, red and the fourth byte the icon gave them, bottom row first;
    // then the AND mask, 4 bytes a row, most significant bit first.
    for (int row = 0; row < N; ++row) {
        // `row` counts file rows from the bottom and `y` picture rows from the top.
        const int y = N - 1 - row;
        for (int x = 0; x < N; ++x) {
            // Each file row is 4 * 32 = 128 bytes, so pixel (x, row) starts at 62 + 128 * row + 4
            // * x.
            const std::size_t at = 62 + static_cast<std::size_t>(row) * 4 * N + 4 * x;
            const bool transparent = mask[y][x] == kWhite;
            ASSERT_EQ(Px(RGB(file[at + 2], file[at + 1], file[at])), colour[y][x]) << x << "," << y;
            ASSERT_EQ(file[at + 3], transparent ? 0 : 255) << x << "," << y;
            // The mask follows the 4096 pixel bytes; x = 10 is in byte 1 of its row, bit 7 - 2 =
            // 5.
            const std::uint8_t maskByte = file[62 + 4 * N * N + 4 * row + x / 8];
            ASSERT_EQ((maskByte >> (7 - x % 8)) & 1, transparent ? 1 : 0) << x << "," << y;
        }
    }
}

// Which colour handle a case passes: a device bitmap, a DIB section at 8, 4 or 1 bits, or a null
// handle for a monochrome icon.
enum class ColourImage { Device, Section8, Section4, Section1, None };

// Inputs (display depth, colour kind, mask size), then the expected entry fields and header height
// and depth.
struct LayoutCase {
    const char* what;
    int displayBits;
    ColourImage colour;
    int width, height; // of the mask
    int bWidth, bHeight, bColorCount, bReserved, wBitCount, biHeight, biBitCount;
};

// Lets gtest print a case by its description.
void PrintTo(const LayoutCase& c, std::ostream* os) { *os << c.what; }

class IcoImageLayout : public ::testing::TestWithParam<LayoutCase> {};

// Each kind of image: directory entry, header, colour table, every pixel and mask bit.
TEST_P(IcoImageLayout, WritesEntryHeaderTableAndPixels)
{
    const LayoutCase& c = GetParam();
    // Device bitmaps made in this test take this depth, which decides the written depth in the 24-
    // and 16-bit cases.
    const gdi_test::DisplayDepth display(c.displayBits);
    // Two-colour images get only black and white so every pixel fits their palette.
    const bool twoColours = c.colour == ColourImage::Section1 || c.colour == ColourImage::None;
    const Grid colour = Pattern(c.width, c.height, twoColours ? kBlackWhite : kExactColours);
    // With no colour image the mask is the whole picture, written as both XOR and AND data, so it
    // gets a black-and-white pattern instead.
    const Grid mask = c.colour == ColourImage::None ? Pattern(c.width, c.height, kBlackWhite)
                                                   : MaskPattern(c.width, c.height);

    // These keep the chosen colour image alive until the write; colourImage stays null for None.
    std::unique_ptr<gdi_test::Section> section;
    std::optional<Bitmap> device;
    HBITMAP colourImage{};
    switch (c.colour) {
    case ColourImage::Device:
        colourImage = device.emplace(DeviceImage(colour));
        break;
    case ColourImage::Section8:
    case ColourImage::Section4:
    case ColourImage::Section1: {
        const gdi_test::DibFormat& format = c.colour == ColourImage::Section8   ? gdi_test::kDib8
                                            : c.colour == ColourImage::Section4 ? gdi_test::kDib4
                                                                                : gdi_test::kDib1;
        section = std::make_unique<gdi_test::Section>(format, c.width, c.height,
                                                      twoColours ? kBlackWhite : kExactColours);
        gdi_test::WritePixels(section->get(), colour);
        colourImage = section->get();
        break;
    }
    case ColourImage::None:
        break;
    }
    const Bitmap maskImage(MaskImage(mask));

    // One pair, so the highest index is 1.
    const IcoFile file = ParseIco(WriteImages({colourImage, maskImage}, 1));
    ASSERT_EQ(file.error, "");
    EXPECT_EQ(file.dir.idReserved, 0);
    EXPECT_EQ(file.dir.idType, 1);
    ASSERT_EQ(file.dir.idCount, 1);
    const ico_test::IcoImage& image = file.images[0];
    EXPECT_EQ(image.entry.bWidth, c.bWidth);
    EXPECT_EQ(image.entry.bHeight, c.bHeight);
    EXPECT_EQ(image.entry.bColorCount, c.bColorCount);
    EXPECT_EQ(image.entry.bReserved, c.bReserved);
    // The entry's planes are 0 while the header's biPlanes is 1.
    EXPECT_EQ(image.entry.wPlanes, 0);
    EXPECT_EQ(image.entry.wBitCount, c.wBitCount);
    // Right after the 6-byte directory header and the single 16-byte entry.
    EXPECT_EQ(image.entry.dwImageOffset, 22u);

    EXPECT_EQ(image.header.biSize, 40u);
    EXPECT_EQ(image.header.biWidth, c.width);
    // Doubled for colour images (20 rows give 40), but equal to the mask height for monochrome
    // icons, whose mask already holds both halves.
    EXPECT_EQ(image.header.biHeight, c.biHeight);
    EXPECT_EQ(image.header.biPlanes, 1);
    EXPECT_EQ(image.header.biBitCount, c.biBitCount);
    EXPECT_EQ(image.header.biCompression, 0u);
    // The colour table is the one part that biSizeImage leaves out.
    EXPECT_EQ(image.header.biSizeImage, image.entry.dwBytesInRes - 4 * image.table.size());
    EXPECT_EQ(image.header.biXPelsPerMeter, 0);
    EXPECT_EQ(image.header.biYPelsPerMeter, 0);
    EXPECT_EQ(image.header.biClrUsed, 0u);
    EXPECT_EQ(image.header.biClrImportant, 0u);
    ExpectZeroPadding(image);

    if (c.colour == ColourImage::None) {
        // The whole mask twice: as the XOR image and again as the AND mask.
        ASSERT_EQ(image.table.size(), 2u);
        // Black first, then white; RGBQUAD holds blue, green, red, reserved.
        EXPECT_EQ(image.table[0], (platform::RGBQUAD{0, 0, 0, 0}));
        EXPECT_EQ(image.table[1], (platform::RGBQUAD{255, 255, 255, 0}));
        ExpectPixels(image, mask, mask);
        EXPECT_EQ(image.xorImage, image.andMask);
        return;
    }
    ExpectPixels(image, colour, mask);
    // A device bitmap written directly keeps a zero fourth byte in every pixel, unlike the saved
    // icon in the byte-for-byte test, where it follows the mask.
    if (c.biBitCount == 32) {
        for (int y = 0; y < image.XorRows(); ++y)
            for (int x = 0; x < image.Width(); ++x)
                ASSERT_EQ(image.FourthByte(x, y), 0) << "the fourth byte passes as the image holds it";
    }
}

// bWidth or bHeight 0 stands for 256, which a byte cannot hold; the 256-colour image expects
// bColorCount 0, bReserved 1 and wBitCount 0, the 16- and 2-colour images their count. Cases are
// named by index since the descriptions have spaces.
INSTANTIATE_TEST_SUITE_P(
    Kinds, IcoImageLayout,
    ::testing::Values(
        LayoutCase{"40x20 at 32 bits", 32, ColourImage::Device, 40, 20, 40, 20, 0, 0, 32, 40, 32},
        LayoutCase{"256 wide", 32, ColourImage::Device, 256, 3, 0, 3, 0, 0, 32, 6, 32},
        LayoutCase{"24-bit display, rows padded", 24, ColourImage::Device, 5, 3, 5, 3, 0, 0, 24, 6, 24},
        LayoutCase{"16-bit display, 5-5-5 words", 16, ColourImage::Device, 3, 2, 3, 2, 0, 0, 16, 4, 16},
        LayoutCase{"256-colour image", 32, ColourImage::Section8, 16, 16, 16, 16, 0, 1, 0, 32, 8},
        LayoutCase{"16-colour image", 32, ColourImage::Section4, 7, 5, 7, 5, 16, 0, 0, 10, 4},
        LayoutCase{"2-colour image", 32, ColourImage::Section1, 9, 4, 9, 4, 2, 0, 0, 8, 1},
        LayoutCase{"monochrome icon", 32, ColourImage::None, 12, 16, 12, 16, 2, 0, 0, 16, 1},
        LayoutCase{"monochrome icon 256 rows tall", 32, ColourImage::None, 3, 256, 3, 0, 2, 0, 0, 256, 1}),
    [](const ::testing::TestParamInfo<LayoutCase>& param) { return "case" + std::to_string(param.index); });

TEST(IcoFileLayout, SeveralIconsKeepInputOrderAndTheirOwnDepths)
{
    // A 24-bit icon made on a 24-bit display, then a 32-bit one, written on a 32-bit display.
    std::unique_ptr<TIconObject> deep, shallow;
    {
        // The braces end the 24-bit display before `deep` is made, so only `shallow` is 24-bit.
        const gdi_test::DisplayDepth display(24);
        shallow = MakeIcon(Pattern(5, 5, kExactColours), MaskPattern(5, 5));
    }
    deep = MakeIcon(Pattern(8, 8, kExactColours), MaskPattern(8, 8));

    const IcoFile file = ParseIco(WriteIconsToMemory({shallow.get(), deep.get()}));
    ASSERT_EQ(file.error, "");
    ASSERT_EQ(file.dir.idCount, 2);
    // Two entries: 6 + 2 * 16 = 38.
    EXPECT_EQ(file.images[0].entry.dwImageOffset, 6u + 2 * 16);
    EXPECT_EQ(file.images[0].entry.bWidth, 5);
    EXPECT_EQ(file.images[0].entry.wBitCount, 24);
    EXPECT_EQ(file.images[0].header.biBitCount, 24);
    EXPECT_EQ(file.images[1].entry.bWidth, 8);
    EXPECT_EQ(file.images[1].entry.wBitCount, 32);
    EXPECT_EQ(file.images[1].header.biBitCount, 32);
    ExpectPixels(file.images[0], Pattern(5, 5, kExactColours), MaskPattern(5, 5));
    ExpectPixels(file.images[1], Pattern(8, 8, kExactColours), MaskPattern(8, 8));
}

TEST(IcoFileLayout, PaletteAndTrueColourImagesShareAFile)
{
    const Grid colour8 = Pattern(6, 3, kExactColours), colour32 = Pattern(4, 4, kExactColours);
    gdi_test::Section section(gdi_test::kDib8, 6, 3, kExactColours);
    gdi_test::WritePixels(section.get(), colour8);
    const Bitmap device(DeviceImage(colour32)), mask8(MaskImage(MaskPattern(6, 3))),
        mask32(MaskImage(MaskPattern(4, 4)));

    // Two pairs, so the highest index is 3; the true-colour pair comes first.
    const IcoFile file = ParseIco(WriteImages({device, mask32, section.get(), mask8}, 3));
    ASSERT_EQ(file.error, ""); // the parser checks each dwBytesInRes against the bytes that follow
    ASSERT_EQ(file.dir.idCount, 2);
    EXPECT_EQ(file.images[0].entry.wBitCount, 32);
    EXPECT_EQ(file.images[0].entry.bReserved, 0);
    EXPECT_EQ(file.images[1].entry.wBitCount, 0);
    EXPECT_EQ(file.images[1].entry.bColorCount, 0);
    EXPECT_EQ(file.images[1].entry.bReserved, 1);
    EXPECT_EQ(file.images[1].header.biBitCount, 8);
    // The 8-bit image's table adds 256 * 4 = 1024 bytes to what biSizeImage counts.
    EXPECT_EQ(file.images[1].entry.dwBytesInRes, file.images[1].header.biSizeImage + 1024);
    const picture::ICONDIRENTRY& first = file.images[0].entry;
    // The second image starts right where the first one ends.
    EXPECT_EQ(file.images[1].entry.dwImageOffset, first.dwImageOffset + first.dwBytesInRes);
    ExpectPixels(file.images[0], colour32, MaskPattern(4, 4));
    ExpectPixels(file.images[1], colour8, MaskPattern(6, 3));
}

TEST(IcoFileLayout, APairWithNoImagesEndsTheList)
{
    const Bitmap colour(DeviceImage(Pattern(4, 4, kExactColours))), mask(MaskImage(MaskPattern(4, 4)));
    // The second pair is two null handles, which ends the list.
    const Bytes bytes = WriteImages({colour, mask, HBITMAP{}, HBITMAP{}}, 3);
    // The count still says two, but only the first icon's entry and image follow.
    ASSERT_EQ(bytes.size(), 6u + 16 + 40 + 4 * 16 + 4 * 4);
    EXPECT_EQ(Le16(bytes, 4), 2);
    // The first image's offset is still computed for two entries.
    EXPECT_EQ(Le32(bytes, 18), 6u + 2 * 16);
}

// ---- contract checks and failed writes -------------------------------------------

TEST(IcoWriterContract, AFailedCheckStopsTheWriterWithItsText)
{
    const Bitmap colour(DeviceImage(Pattern(4, 4, kExactColours))), mask(MaskImage(MaskPattern(4, 4)));
    const Bitmap tallMask(MaskImage(MaskPattern(4, 5))), smallColour(DeviceImage(Pattern(3, 4, kExactColours)));
    // Each row is a call that must fail, with its diagnostic and byte count.
    struct Row {
        const char* what;
        std::vector<HBITMAP> images;
        int highestIndex;
        std::string_view reason;
        // 0 when the index is rejected, 6 once the directory header is out, 22 once the first
        // pair's entry is out too.
        std::size_t bytesWritten; // the check stops the writer before anything further
    };
    const Row rows[] = {
        {"even highest index", {colour, mask}, 0, icon::kIncorrectParametersCount, 0},
        {"negative highest index", {colour, mask}, -1, icon::kIncorrectParametersCount, 0},
        {"highest index past the list", {colour, mask}, 3, icon::kIncorrectParametersCount, 0},
        {"no mask", {colour, HBITMAP{}}, 1, icon::kMaskNotProvided, 6},
        {"mask taller than the colour image", {colour, tallMask}, 1, icon::kMaskSizeMismatch, 6},
        {"colour narrower than the mask", {smallColour, mask}, 1, icon::kMaskSizeMismatch, 6},
        {"second pair mismatched", {colour, mask, smallColour, mask}, 3, icon::kMaskSizeMismatch, 6 + 16},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Outcome failure;
        const Bytes bytes = WriteImages(row.images, row.highestIndex, &failure);
        EXPECT_TRUE(failure);
        EXPECT_EQ(DiagnosticOf(failure), row.reason);
        EXPECT_EQ(bytes.size(), row.bytesWritten);

        platform::TMemoryStream stream;
        // The older entry point must report the same cases as failures.
        EXPECT_FALSE(icon::SaveIcons2StreamEx(row.images, row.highestIndex, stream));
    }
}

TEST(IcoWriterContract, ListsThatCannotBeWrittenLeaveTheStreamAlone)
{
    // a and b share size 8, c is 4.
    const auto a = MakeIcon(8), b = MakeIcon(8), c = MakeIcon(4);
    const auto empty = TIconObject::CreateIconObject();
    struct Row {
        const char* what;
        std::vector<TIconObject*> icons;
        int highestIndex;
    };
    const Row rows[] = {
        {"an icon object with no icon", {c.get(), empty.get()}, 1},
        {"a null icon", {nullptr}, 0},
        {"two icons of one size", {a.get(), c.get(), b.get()}, 2},
        {"highest index past the list", {a.get()}, 1},
        {"no icons at all", {}, -1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // A stream already holding bytes, positioned mid-way, so any write, truncation or moved
        // position would show.
        platform::TMemoryStream stream(Bytes{'a', 'b', 'c'});
        stream.SetPosition(2);
        const Outcome failure = icon::WriteIcons(row.icons, row.highestIndex, stream);
        EXPECT_TRUE(failure);
        EXPECT_NE(DiagnosticOf(failure), "");
        EXPECT_EQ(stream.Bytes(), (Bytes{'a', 'b', 'c'}));
        EXPECT_EQ(stream.Position(), 2);
    }
}

// A stream that takes only the first `budget` bytes written to it.
class ShortStream final : public platform::TStream {
public:
    explicit ShortStream(std::int64_t budget) : budget_(budget) {}
    std::int64_t Read(void* buffer, std::int64_t count) override { return Sync(inner_.Read(buffer, count)); }
    std::int64_t Write(const void* buffer, std::int64_t count) override
    {
        // Each write takes at most the remaining budget; once it is spent writes take nothing and
        // return a short count.
        const std::int64_t taken = inner_.Write(buffer, std::min(count, budget_));
        budget_ -= taken;
        return Sync(taken);
    }
    std::int64_t Seek(std::int64_t offset, platform::SeekOrigin origin) override
    {
        return Sync(inner_.Seek(offset, origin));
    }
    std::int64_t Size() const override { return inner_.Size(); }
    const ico_test::Bytes& Data() const { return inner_.Bytes(); }

private:
    // Copies the inner stream's position into the inherited position_ after every call, so this
    // stream reports where the inner one stands.
    std::int64_t Sync(std::int64_t result)
    {
        position_ = inner_.Position();
        return result;
    }
    platform::TMemoryStream inner_;
    std::int64_t budget_;
};

TEST(IcoWriterShortWrite, PutsThePositionBackAndKeepsTheBytes)
{
    const auto iconObject = MakeIcon(16);
    TIconObject* const icons[] = {iconObject.get()};
    // 22 + 40 + 1024 pixel bytes + 64 mask bytes = 1150.
    const std::int64_t total = 22 + 40 + 4 * 16 * 16 + 4 * 16;
    constexpr std::int64_t kLead = 5;
    // Budgets that end inside the directory header, the entry, the image header,
    // the pixels and the mask; the whole file is the control.
    for (const std::int64_t budget : {std::int64_t{0}, std::int64_t{3}, std::int64_t{14}, std::int64_t{30},
                                      std::int64_t{500}, total - 1, total}) {
        SCOPED_TRACE("budget " + std::to_string(budget));
        // The budget covers the 5 lead bytes too, so the writer starts at position 5 with `budget`
        // bytes left.
        ShortStream stream(kLead + budget);
        stream.Write("lead!", kLead);
        const Outcome failure = icon::WriteIcons(icons, 0, stream);
        // A failed write doesn't truncate: everything accepted stays.
        EXPECT_EQ(stream.Size(), kLead + budget) << "the bytes already written stay";
        EXPECT_EQ(std::string(stream.Data().begin(), stream.Data().begin() + kLead), "lead!");
        if (budget == total) {
            EXPECT_FALSE(failure) << failure->diagnostic;
            EXPECT_EQ(stream.Position(), kLead + total);
        } else {
            EXPECT_TRUE(failure);
            EXPECT_NE(DiagnosticOf(failure).find("short write"), std::string::npos) << DiagnosticOf(failure);
            // The position goes back to 5, where the writer began.
            EXPECT_EQ(stream.Position(), kLead);
        }
    }
}

// ---- saving to a file ------------------------------------------------------------

TEST(IcoSaveToFile, ReplacesALongerFileWithExactlyTheNewBytes)
{
    const TempFolder folder;
    const std::string path = folder / "old.ico";
    // Far longer than the 1150-byte icon, so any leftover tail would show.
    WriteFile(path, Bytes(100000, 0xAB));
    const auto iconObject = MakeIcon(16);

    iconObject->SaveToFile(path);

    // The file must match a memory write of the same icon.
    EXPECT_EQ(qvtest::ReadFileBytes(path), WriteIconsToMemory({iconObject.get()}));
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator()), 1)
        << "no temporary file is left";
}

// Saving to a symbolic link keeps the link: the file it names gets the icon,
// whether it existed or not.
TEST(IcoSaveToFile, ALinkStaysAndTheFileItNamesGetsTheIcon)
{
    const auto iconObject = MakeIcon(16);
    const Bytes icon = WriteIconsToMemory({iconObject.get()});
    for (const bool existing : {false, true}) {
        SCOPED_TRACE(existing ? "to an existing file" : "to a missing file");
        const TempFolder folder;
        fs::create_directory(folder / "icons");
        if (existing)
            WriteFile(folder / "icons/saved.ico", Bytes(100, 0xAB));
        // A relative target, resolved from the link's own folder.
        fs::create_symlink("icons/saved.ico", folder / "link.ico");

        iconObject->SaveToFile(folder / "link.ico");

        ASSERT_TRUE(fs::is_symlink(folder / "link.ico"));
        // The link itself is not replaced by a regular file.
        EXPECT_EQ(fs::read_symlink(folder / "link.ico"), "icons/saved.ico");
        EXPECT_EQ(qvtest::ReadFileBytes(folder / "icons/saved.ico"), icon);
        EXPECT_EQ(std::distance(fs::directory_iterator(folder / "icons"), fs::directory_iterator()), 1)
            << "no temporary file is left";
    }
}

TEST(IcoSaveToFile, AnIconObjectWithNoIconLeavesTheTargetAsItWas)
{
    const TempFolder folder;
    WriteFile(folder / "kept.ico", Bytes{1, 2, 3});
    const auto empty = TIconObject::CreateIconObject();
    // A snapshot of the folder before, to compare after both saves.
    const auto before = folder.Snapshot();

    empty->SaveToFile(folder / "kept.ico");
    empty->SaveToFile(folder / "new.ico");

    EXPECT_EQ(folder.Snapshot(), before) << "the old file keeps its bytes and no new file appears";
    TIconObject* const icons[] = {empty.get()};
    // SaveToFile returns nothing to check, so WriteIconFile shows the same object yields a
    // diagnostic.
    EXPECT_NE(DiagnosticOf(icon::WriteIconFile(icons, 0, folder / "new.ico")), "");
}

TEST(IcoSaveToFile, PlacesThatCannotTakeTheFileLeaveNothingBehind)
{
    const TempFolder folder;
    WriteFile(folder / "plain", Bytes{7});
    fs::create_directory(folder.path() / "taken.ico");
    const auto iconObject = MakeIcon(16);
    TIconObject* const icons[] = {iconObject.get()};
    const auto before = folder.Snapshot();

    // A missing parent folder, a parent that is a plain file, and a target that is a folder.
    for (const char* name : {"missing/folder/x.ico", "plain/x.ico", "taken.ico"}) {
        SCOPED_TRACE(name);
        const Outcome failure = icon::WriteIconFile(icons, 0, folder / name);
        EXPECT_TRUE(failure);
        EXPECT_NE(DiagnosticOf(failure), "");
        iconObject->SaveToFile(folder / name);
        EXPECT_EQ(folder.Snapshot(), before);
    }
}

TEST(IcoSaveToFile, AReadOnlyFolderLeavesNothingBehind)
{
    // Permission bits don't stop root, so this case cannot fail there.
    if (::geteuid() == 0)
        GTEST_SKIP() << "running as root, whom folder permissions do not stop; "
                        "the missing-folder and not-a-folder cases cover the failure";
    const TempFolder folder;
    // Read and search only: no file can be created in the folder.
    fs::permissions(folder.path(), fs::perms::owner_read | fs::perms::owner_exec);
    const auto iconObject = MakeIcon(16);
    TIconObject* const icons[] = {iconObject.get()};

    const Outcome failure = icon::WriteIconFile(icons, 0, folder / "x.ico");
    EXPECT_TRUE(failure);
    // Matches either case of the first letter.
    EXPECT_NE(DiagnosticOf(failure).find("ermission"), std::string::npos) << DiagnosticOf(failure);
    EXPECT_TRUE(folder.Snapshot().empty());
}

TEST(IcoSaveToFile, ADiskThatRefusesBytesLeavesTheTargetAsItWas)
{
    const TempFolder folder;
    const std::string path = folder / "kept.ico";
    WriteFile(path, Bytes{9, 9, 9});
    const auto before = folder.Snapshot();
    const auto iconObject = MakeIcon(32);
    TIconObject* const icons[] = {iconObject.get()};

    Outcome failure;
    {
        // The limit applies only inside this block, so the checks below run without it.
        const FileSizeLimit limit(1000); // the icon needs 4278 bytes
        failure = icon::WriteIconFile(icons, 0, path);
    }
    EXPECT_TRUE(failure);
    EXPECT_NE(DiagnosticOf(failure).find("short write"), std::string::npos) << DiagnosticOf(failure);
    // The old three bytes stay and no temporary file is left.
    EXPECT_EQ(folder.Snapshot(), before);
}

} // namespace
