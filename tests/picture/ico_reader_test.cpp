// The ICO reader: which image of a file it takes, what it refuses, what the
// icon it makes looks like drawn over a colour, where it leaves the stream,
// and the picture loader's branch for .ico files.

#include "picture/ico_reader.h"
#include "picture/picture_loader.h"
#include "picture/raster_bitmap.h"
#include "platform/gdi.h"
#include "platform/stream.h"
#include "tests/support/gdi_test_helpers.h"
#include "tests/support/ico_fixtures.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

namespace {

using gdi_test::Grid;
using gdi_test::Px;
using picture::IcoReadResult;
using picture::ReadIcon;
using platform::COLORREF;
using platform::HICON;
using platform::RGBQUAD;
using testsupport::Bytes;
using testsupport::IcoFileFixture;
using testsupport::IcoImageFixture;
using testsupport::IconOfWidths;
using testsupport::MakeIco;

using gdi_test::kWhite;
// Tests picture::ReadIcon, which reads one image of an icon file from a stream;
// picture::IconToBitmap, which draws an icon onto a bitmap; and the .ico branch of
// picture::LoadPicture. Fixtures from ico_fixtures build the file bytes. ReadFrom places those
// bytes inside a larger memory stream and records the result and where the stream was left. Drawn
// renders the icon and reads it back as a Grid, which is compared with a Grid that GridOf builds
// from the fixture's own pixel functions. HandleProbe brackets a read and lists the bitmaps,
// contexts and icons still alive afterwards, so failed reads can be checked for leaks.
constexpr std::int64_t kLead = 5; // bytes before the icon in every stream read here

// 0xRRGGBB as stored in 24 and 32-bit rows, as a COLORREF (0x00BBGGRR).
COLORREF FromRgb(std::uint32_t rgb)
{
    // Each byte is cut out by shift and truncation, so 0x2040A0 gives RGB(0x20, 0x40, 0xA0).
    return platform::RGB(static_cast<std::uint8_t>(rgb >> 16), static_cast<std::uint8_t>(rgb >> 8),
                         static_cast<std::uint8_t>(rgb));
}

// Puts a COLORREF into palette-entry order (blue, green, red, reserved 0), as the fixtures write
// colour tables.
RGBQUAD Quad(COLORREF c)
{
    return {platform::GetBValue(c), platform::GetGValue(c), platform::GetRValue(c), 0};
}

// What a read left: the result, which owns its icon, and the stream position
// counted from where the icon starts.
struct Read {
    IcoReadResult result;
    // Zero after a failed read means the reader put the stream back where the icon starts.
    std::int64_t position = 0;

    // Success is judged by the handle alone; each test checks the diagnostic on its own.
    bool Succeeded() const { return static_cast<bool>(result.handle); }
};

// Reads `icon` from a stream holding kLead bytes before it and `trailing` after it.
Read ReadFrom(const Bytes& icon, std::int32_t wanted = 32, std::size_t trailing = 0)
{
    // Sized first and copied into: GCC 12 at -O2 warns falsely about insert's memmove here.
    Bytes bytes(kLead + icon.size() + trailing, 0xDD);
    // The icon does not start at stream offset 0, and filler differs from the lead, so the reader
    // must work from the position it is given.
    std::fill_n(bytes.begin(), kLead, std::uint8_t{0xEE});
    std::copy(icon.begin(), icon.end(), bytes.begin() + kLead);
    platform::TMemoryStream stream(std::move(bytes));
    // The reader starts here, at the icon's first byte, not at the stream's start.
    stream.SetPosition(kLead);
    Read read;
    read.result = ReadIcon(stream, wanted);
    // Made relative to the icon so that 0 means the icon's start whatever kLead is.
    read.position = stream.Position() - kLead;
    return read;
}

// The icon drawn over `background` at size x size, as GetPixel sees it.
Grid Drawn(HICON icon, int size, COLORREF background = kWhite)
{
    // The released handle is owned by gdi_test::Bitmap. If no bitmap comes back, the Grid is empty
    // and fails any comparison with a non-empty expectation.
    const gdi_test::Bitmap bitmap(picture::IconToBitmap(icon, size, background).Release());
    if (!bitmap)
        return {};
    return gdi_test::ReadPixels(bitmap);
}

Grid GridOf(int size, const std::function<COLORREF(int x, int y)>& colour)
{
    // Rows are indexed by y and then by x, the same way the tests index the grids that ReadPixels
    // returns.
    Grid grid(size, std::vector<Px>(size));
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            grid[y][x] = colour(x, y);
    return grid;
}

// The raster layer numbers its handles in order and never reuses a number:
// whatever was made between two probes and is still alive afterwards was kept.
class HandleProbe {
public:
    // Records the number given to a brush made now, so every handle made later has a larger
    // number.
    HandleProbe() : first_(Mark()) {}

    // Live bitmaps, contexts and icons made since the probe, apart from `kept`.
    std::vector<std::uint32_t> LiveSince(HICON kept = {}) const
    {
        // A second mark taken now bounds the range from above; the numbers strictly between the
        // two marks are the handles made in between.
        const std::uint32_t last = Mark();
        std::vector<std::uint32_t> live;
        for (std::uint32_t id = first_ + 1; id < last; ++id) {
            // The icon a successful read returns is alive on purpose and is not counted.
            if (id == kept.id)
                continue;
            platform::BITMAP bitmap{};
            platform::ICONINFO info{};
            // The kind of handle behind a number is unknown, so each number is tried as a bitmap,
            // a device context and an icon.
            const bool isBitmap = platform::GetObject(platform::HGDIOBJ{id}, &bitmap) != 0;
            const bool isDc = platform::GetBkColor(platform::HDC{id}) != platform::CLR_INVALID;
            const bool isIcon = platform::GetIconInfo(HICON{id}, &info);
            if (isIcon) {
                // GetIconInfo hands back mask and colour bitmaps of its own; deleting them keeps
                // the probe from leaving handles behind.
                platform::DeleteObject(info.hbmMask);
                platform::DeleteObject(info.hbmColor);
            }
            if (isBitmap || isDc || isIcon)
                live.push_back(id);
        }
        return live;
    }

private:
    // The brush is freed at once; only its number matters, as the next number in the sequence.
    static std::uint32_t Mark()
    {
        const platform::HBRUSH brush = platform::CreateSolidBrush(0);
        platform::DeleteObject(brush);
        return brush.id;
    }
    std::uint32_t first_;
};

// ---- which image is taken ---------------------------------------------------------


COLORREF ColourOfImage(std::size_t index) { return FromRgb(0x10u * static_cast<std::uint32_t>(index + 1) << 8); }

// Image i is expected to draw in ColourOfImage(i); for index 1 that is 0x10 * 2 << 8 = 0x002000, a
// dark green. Cases give worked numbers: for 1048 the distances are 1032 and 1000, so 1000 already
// counts as too far; for -100 the distances are 132 to width 32 and 116 to width 16, so image 1 is
// taken.
TEST(IcoImageChoice, TakesTheWidthNearestTheWantedOneAndTheFirstOfATie)
{
    struct Case {
        const char* why;
        std::vector<int> widths;
        std::int32_t wanted;
        int chosen; // index of the image taken; -1: none is near enough
    };
    const Case cases[] = {
        {"16, 32 and 48 for 32", {16, 32, 48}, 32, 1},
        {"16 and 48 are both 16 away from 32: the first", {16, 48}, 32, 0},
        {"48 and 16, 48 listed first", {48, 16}, 32, 0},
        {"the same width twice: the first", {24, 16, 16}, 16, 1},
        {"nearest below", {16, 32, 48}, 20, 0},
        {"far above every image, still within 1000", {16, 32, 48}, 1000, 2},
        {"every image 1000 or more away", {16, 48}, 1048, -1},
        {"a negative wanted width", {32, 16}, -100, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const Read read = ReadFrom(IconOfWidths(c.widths), c.wanted);
        // With no image chosen, the size stays 0, the diagnostic names the 1000 limit, and the
        // stream goes back to the icon's start.
        if (c.chosen < 0) {
            EXPECT_FALSE(read.Succeeded());
            EXPECT_EQ(read.result.size, 0) << "no image was chosen";
            EXPECT_NE(read.result.diagnostic.find("1000"), std::string::npos) << read.result.diagnostic;
            EXPECT_EQ(read.position, 0);
            continue;
        }
        ASSERT_TRUE(read.Succeeded()) << read.result.diagnostic;
        EXPECT_EQ(read.result.diagnostic, "");
        // The chosen image is one flat colour, so the expected grid is that colour everywhere.
        const int size = c.widths[c.chosen];
        EXPECT_EQ(read.result.size, size);
        const COLORREF colour = ColourOfImage(c.chosen);
        EXPECT_EQ(Drawn(read.result.handle.Get(), size), GridOf(size, [&](int, int) { return colour; }));
    }
}

// ---- what fails the whole read ------------------------------------------------------

Bytes Head(std::uint16_t reserved, std::uint16_t type, std::uint16_t count)
{
    // The six-byte directory head: reserved word, type and image count, each little-endian.
    return {static_cast<std::uint8_t>(reserved), static_cast<std::uint8_t>(reserved >> 8),
            static_cast<std::uint8_t>(type),     static_cast<std::uint8_t>(type >> 8),
            static_cast<std::uint8_t>(count),    static_cast<std::uint8_t>(count >> 8)};
}

// Every pixel is 0xFF2040A0, opaque in its top byte. The optional bytes replace the width and
// height bytes of the directory entry.
IcoImageFixture Image(int size, std::optional<std::uint8_t> widthByte = {}, std::optional<std::uint8_t> heightByte = {})
{
    IcoImageFixture image;
    image.size = size;
    image.pixel = [](int, int) { return 0xFF2040A0u; };
    image.widthByte = widthByte;
    image.heightByte = heightByte;
    return image;
}

// Type 1 is an icon; the cursor case passes 2.
Bytes IconOf(std::vector<IcoImageFixture> images, std::uint16_t type = 1)
{
    IcoFileFixture file;
    file.type = type;
    file.images = std::move(images);
    return MakeIco(file);
}

TEST(IcoDirectory, FailsTheWholeReadBeforeAnImageIsChosen)
{
    // The head claims two images, but only the first 16-byte entry and 10 more bytes follow it
    // (bytes 6 to 31 of a one-image file), so the second entry, numbered 1, is 6 bytes short.
    Bytes cutEntry = Head(0, 1, 2);
    const Bytes one = IconOf({Image(16)});
    cutEntry.insert(cutEntry.end(), one.begin() + 6, one.begin() + 22 + 10);
    struct Case {
        const char* why;
        Bytes bytes;
        const char* reason; // part of the diagnostic
    };
    // A width and height byte of 0 mean 256 pixels. That case fails whichever side of a usable
    // image it lies on, so the reader checks every entry before it chooses one. The height byte
    // must equal the width or twice the width; 0 is refused even for 128, where twice the width
    // would be 256.
    const Case cases[] = {
        {"an empty stream", {}, "too short"},
        {"five bytes", Bytes{0, 0, 1, 0, 1}, "too short"},
        {"reserved word 1", [] { Bytes b = IconOf({Image(16)}); b[0] = 1; return b; }(), "reserved"},
        {"type 0", [] { Bytes b = IconOf({Image(16)}); b[2] = 0; return b; }(), "type 0"},
        {"type 3", IconOf({Image(16)}, 3), "type 3"},
        {"no images", Head(0, 2, 0), "no images"},
        {"the second entry cut short", cutEntry, "entry 1"},
        {"a 256-pixel image after a usable one", IconOf({Image(32), Image(16, 0, 0)}), "256"},
        {"a 256-pixel image before a usable one", IconOf({Image(16, 0, 0), Image(32)}), "256"},
        {"height byte neither the width nor twice it", IconOf({Image(32), Image(16, 16, 24)}), "high"},
        {"height byte 0 under width 16", IconOf({Image(16, 16, 0)}), "high"},
        {"a 128 image claiming height 0 (twice 128 does not fit a byte)", IconOf({Image(16, 128, 0)}), "high"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const Read read = ReadFrom(c.bytes);
        EXPECT_FALSE(read.Succeeded());
        EXPECT_EQ(read.result.size, 0);
        EXPECT_EQ(read.position, 0) << "the stream goes back where the icon starts";
        EXPECT_NE(read.result.diagnostic.find(c.reason), std::string::npos) << read.result.diagnostic;
    }
}

// Unlike the directory failures, these leave result.size at the width of the image that was
// chosen, and every case is also checked for handles left alive.
TEST(IcoImage, FailuresAfterTheChoiceReportTheChosenWidth)
{
    struct Case {
        const char* why;
        std::function<void(IcoImageFixture&)> change;
        std::function<void(Bytes&)> patch; // applied to the finished file; the image starts at 22
        const char* reason;
    };
    // The image starts at 22: a 6-byte head plus one 16-byte entry. keep counts bytes of the
    // image.
    const auto truncate = [](std::size_t keep) { return [keep](Bytes& b) { b.resize(22 + keep); }; };
    // A 40-byte header plus 256 palette entries of 4 bytes. For a 16-pixel image, the 8-bit rows
    // take 16 * 16 bytes and the AND mask takes 16 rows of 2 bits' bytes padded to 4. Each
    // truncation below stops one byte short of the part it names.
    constexpr std::size_t kTable8 = 40 + 1024;
    // The header-size cases report width and height as "15 x 32": the header height is normally
    // twice the width, so 32 is the normal value for width 16. Bytes 14 and 15 of the image header
    // hold its bit count, which the absurd case sets to 0xFFFF.
    const Case cases[] = {
        {"a PNG image", [](IcoImageFixture& i) { i.payload = testsupport::PngPayload(16); }, {}, "PNG"},
        {"a 108-byte header", [](IcoImageFixture& i) { i.headerSize = 108; }, {}, "108"},
        {"header width other than the entry's", [](IcoImageFixture& i) { i.headerWidth = 15; }, {}, "15 x 32"},
        {"header height three times the width", [](IcoImageFixture& i) { i.headerHeight = 48; }, {}, "16 x 48"},
        {"a top-down header", [](IcoImageFixture& i) { i.headerHeight = -32; }, {}, "16 x -32"},
        {"the image offset past the end", [](IcoImageFixture& i) { i.imageOffset = 0xFFFFFFF0; }, {}, "too short"},
        {"the header cut short", {}, truncate(39), "too short"},
        {"the colour table cut short", [](IcoImageFixture& i) { i.bitCount = 8; }, truncate(kTable8 - 1),
         "colour table cut short"},
        {"the colour rows cut short", [](IcoImageFixture& i) { i.bitCount = 8; }, truncate(kTable8 + 16 * 16 - 1),
         "colour image cut short"},
        {"the AND mask cut short", [](IcoImageFixture& i) { i.bitCount = 8; },
         truncate(kTable8 + 16 * 16 + 16 * 4 - 1), "AND mask cut short"},
        {"a 16-bit image: the bare-header reader wants 12 mask bytes first", [](IcoImageFixture& i) { i.bitCount = 16; },
         {}, "colour image cannot be read"},
        {"bit count 0", [](IcoImageFixture& i) { i.bitCount = 0; i.colourCount = 0; }, {}, "colour image cannot be read"},
        {"an absurd bit count: the copy takes only what is there",
         {}, [](Bytes& b) { b[22 + 14] = 0xFF; b[22 + 15] = 0xFF; }, "colour image cut short"},
        {"8-bit run-length rows: the mask, made with the same header, gets no section",
         [](IcoImageFixture& i) { i.bitCount = 8; i.compression = 1; }, {}, "CreateIconIndirect"},
        {"a 1-pixel image without colour image: a monochrome icon needs two mask rows",
         [](IcoImageFixture& i) { i.size = 1; i.colourCount = 1; i.reservedByte = 0; i.withColourImage = false; }, {},
         "CreateIconIndirect"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        IcoImageFixture image = Image(16);
        if (c.change)
            c.change(image);
        Bytes bytes = IconOf({image});
        if (c.patch)
            c.patch(bytes);
        // The probe is made before the read, so any handle the failing read created falls between
        // its marks.
        const HandleProbe probe;
        const Read read = ReadFrom(bytes);
        EXPECT_FALSE(read.Succeeded());
        EXPECT_EQ(read.result.size, image.size) << "the width of the image chosen";
        EXPECT_EQ(read.position, 0);
        EXPECT_NE(read.result.diagnostic.find(c.reason), std::string::npos) << read.result.diagnostic;
        EXPECT_EQ(probe.LiveSince(), std::vector<std::uint32_t>{}) << "bitmaps or contexts left behind";
    }
}

// ---- what a good read makes -----------------------------------------------------------

constexpr int kSize = 4;

// Transparent pixels of the pattern: a diagonal and one corner.
bool PatternHole(int x, int y) { return x == y || (x == 3 && y == 0); }

// Entry 0 is black for the holes. Entry i is RGB(255 - i, 3i, 7i) with 8-bit wrap, and the
// patterns use only the low entries, which all differ.
std::vector<RGBQUAD> Palette(int entries)
{
    std::vector<RGBQUAD> table;
    table.push_back({0, 0, 0, 0}); // black under the transparent pixels
    for (int i = 1; i < entries; ++i)
        table.push_back(Quad(platform::RGB(static_cast<std::uint8_t>(255 - i), static_cast<std::uint8_t>(3 * i),
                                           static_cast<std::uint8_t>(7 * i))));
    return table;
}

// A 4 x 4 image of `bitCount` bits: opaque pixels distinct colours, holes black and transparent.
IcoImageFixture Pattern(int bitCount)
{
    IcoImageFixture image;
    image.size = kSize;
    image.bitCount = bitCount;
    image.transparent = PatternHole;
    if (bitCount <= 8) {
        // The pixel index is 1 + (x + 4y) mod (entries - 1). At 1 bit every opaque pixel takes
        // entry 1. At 4 bits the index runs 1 to 15, and (3, 3) would wrap to 1 but is a hole.
        const int entries = 1 << bitCount;
        image.colours = Palette(entries);
        image.pixel = [entries](int x, int y) {
            return PatternHole(x, y) ? 0u : static_cast<std::uint32_t>(1 + (x + kSize * y) % (entries - 1));
        };
    } else {
        // The alpha byte is set only at 32 bits; 24-bit pixels leave the top byte for the colour
        // product.
        const std::uint32_t alpha = bitCount == 32 ? 0xFF000000u : 0;
        image.pixel = [alpha](int x, int y) {
            // Multipliers run up to 15, and 0x203040 * 15 = 0x1E2D3C0 spills past 24 bits. The
            // 0xFFFFFF mask in PatternOverWhite and in the loader test drops that spill.
            return PatternHole(x, y) ? 0u : alpha | 0x203040u * static_cast<std::uint32_t>(1 + x + kSize * y);
        };
    }
    return image;
}

// What the pattern looks like over white.
Grid PatternOverWhite(const IcoImageFixture& image)
{
    // Holes show the white background. Deep pixels keep their low 24 bits as 0xRRGGBB, and palette
    // pixels are looked up in the table.
    return GridOf(kSize, [&](int x, int y) -> COLORREF {
        if (PatternHole(x, y))
            return kWhite;
        const std::uint32_t raw = image.pixel(x, y);
        if (image.bitCount > 8)
            return FromRgb(raw & 0xFFFFFF);
        const RGBQUAD q = image.colours[raw];
        return platform::RGB(q.rgbRed, q.rgbGreen, q.rgbBlue);
    });
}

TEST(IcoImage, EveryDepthDrawsItsColoursWithTheMaskedPixelsWhite)
{
    struct Case {
        const char* why;
        IcoImageFixture image;
        std::uint16_t type = 1;
    };
    // Takes the image by value, so each case changes its own copy of the pattern.
    const auto with = [](IcoImageFixture image, const std::function<void(IcoImageFixture&)>& change) {
        change(image);
        return image;
    };
    // A colour count of 1 with reserved byte 1 still reads as a colour image. Only count 1 with
    // reserved 0 selects the mask-only path tested further down.
    const Case cases[] = {
        {"1 bit, 2 colours", Pattern(1)},
        {"4 bits, 16 colours", Pattern(4)},
        {"8 bits, 256 colours as our writer marks them (count 0, reserved 1)", Pattern(8)},
        {"8 bits, colour count 0 and reserved 0", with(Pattern(8), [](IcoImageFixture& i) { i.reservedByte = 0; })},
        {"8 bits, colour count 1 with reserved 1", with(Pattern(8), [](IcoImageFixture& i) { i.colourCount = 1; })},
        {"24 bits", Pattern(24)},
        {"32 bits, alpha agreeing with the mask", Pattern(32)},
        {"height byte twice the width", with(Pattern(24), [](IcoImageFixture& i) { i.heightByte = 2 * kSize; })},
        {"header height the width itself", with(Pattern(24), [](IcoImageFixture& i) { i.headerHeight = kSize; })},
        {"a cursor", Pattern(32), 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const Read read = ReadFrom(IconOf({c.image}, c.type));
        ASSERT_TRUE(read.Succeeded()) << read.result.diagnostic;
        EXPECT_EQ(read.result.size, kSize);
        EXPECT_EQ(Drawn(read.result.handle.Get(), kSize), PatternOverWhite(c.image));
    }
}

TEST(IcoImage, AlphaIsBlendedOverTheBackground)
{
    IcoImageFixture image;
    image.size = 4;
    // Row 0: alpha 255, 128, 0 and 64 over red; row 1 the same over blue; the rest opaque green.
    const std::uint32_t alphas[] = {0xFF, 0x80, 0x00, 0x40};
    // Rows 0 and 1 carry the four alphas over pure red and pure blue; rows 2 and 3 are opaque
    // green.
    image.pixel = [&alphas](int x, int y) -> std::uint32_t {
        if (y > 1)
            return 0xFF00FF00u;
        return alphas[x] << 24 | (y == 0 ? 0xFF0000u : 0x0000FFu);
    };
    // The mask says nothing to a colour image with alpha.
    image.transparent = [](int x, int y) { return y == 3 && x == 0; };
    const Read read = ReadFrom(IconOf({image}));
    ASSERT_TRUE(read.Succeeded()) << read.result.diagnostic;
    const Grid drawn = Drawn(read.result.handle.Get(), 4);
    const COLORREF green = platform::RGB(0, 255, 0);
    // Over white a channel of 0 under alpha a becomes 255 - a, rounded.
    const Grid expected = {
        {platform::RGB(255, 0, 0), platform::RGB(255, 127, 127), kWhite, platform::RGB(255, 191, 191)},
        {platform::RGB(0, 0, 255), platform::RGB(127, 127, 255), kWhite, platform::RGB(191, 191, 255)},
        {green, green, green, green},
        {green, green, green, green},
    };
    // Alpha 128 leaves 255 - 128 = 127 in the empty channels and alpha 64 leaves 191. The green at
    // (0, 3) shows that the mask's transparent pixel is ignored.
    EXPECT_EQ(drawn, expected);
}

TEST(IcoImage, AlphaOfZeroEverywhereFollowsTheMask)
{
    // 0RGB pixels, non-black under the transparent ones too: the icon takes its
    // alpha from the mask, so those show the background, not the colour XORed onto it.
    IcoImageFixture image;
    image.size = 8;
    // The top byte stays 0 for every pixel: the largest value, 0x00102030 * 5 = 0x0050A0F0, fits
    // in 24 bits.
    image.pixel = [](int x, int y) { return 0x00102030u * static_cast<std::uint32_t>(1 + (x + y) % 5); };
    image.transparent = [](int x, int y) { return (x / 2 + y) % 3 == 0; };
    const Read read = ReadFrom(IconOf({image}));
    ASSERT_TRUE(read.Succeeded()) << read.result.diagnostic;
    const Grid expected = GridOf(8, [&](int x, int y) {
        return image.transparent(x, y) ? kWhite : FromRgb(image.pixel(x, y));
    });
    EXPECT_EQ(Drawn(read.result.handle.Get(), 8), expected);
    const COLORREF face = 0xF0F0F0;
    // The background here is a system-colour index marked by its top bit rather than an RGB value.
    // The test expects the holes to come out 0xF0F0F0.
    EXPECT_EQ(Drawn(read.result.handle.Get(), 8, 0x80000000u | platform::COLOR_BTNFACE), GridOf(8, [&](int x, int y) {
                  return image.transparent(x, y) ? face : FromRgb(image.pixel(x, y));
              }));
}

TEST(IcoImage, AColourCountOfOneMeansAMaskWithoutColourImage)
{
    // The AND mask follows the header directly and is made a monochrome icon:
    // its upper half is the AND mask and its lower half the XOR image, so the
    // icon is half as tall and drawing stretches it back to 4 x 4.
    IcoImageFixture image;
    image.size = 4;
    // Bit count 1, colour count 1, reserved byte 0 and no colour rows together select the
    // mask-only path.
    image.bitCount = 1;
    image.colourCount = 1;
    image.reservedByte = 0;
    image.withColourImage = false;
    image.transparent = [](int x, int y) { return y == 3 || (y == 1 && x == 0); };
    const Read read = ReadFrom(IconOf({image}));
    ASSERT_TRUE(read.Succeeded()) << read.result.diagnostic;
    // Icon row 0: AND mask row 0 (opaque) over XOR row 2 (black). Icon row 1:
    // AND row 1 (transparent at x = 0) over XOR row 3 (white), which inverts
    // the background at x = 0 and paints white elsewhere.
    const COLORREF black = 0;
    const Grid expected = {
        {black, black, black, black},
        {black, black, black, black},
        {black, kWhite, kWhite, kWhite},
        {black, kWhite, kWhite, kWhite},
    };
    EXPECT_EQ(Drawn(read.result.handle.Get(), 4), expected);
}

TEST(IcoImage, AColourImageWithoutSectionLayoutLeavesTheMaskAlone)
{
    // A 2-bit colour image reads, but no section can be made of it: the icon is
    // made of the mask alone, a monochrome icon half as tall. The opaque upper
    // half over a black lower half draws black.
    IcoImageFixture image = Image(16);
    // A 2-bit depth is read, but it gives no section, so only the mask reaches the icon.
    image.bitCount = 2;
    const Read read = ReadFrom(IconOf({image}));
    ASSERT_TRUE(read.Succeeded()) << read.result.diagnostic;
    EXPECT_EQ(read.result.size, 16);
    EXPECT_EQ(Drawn(read.result.handle.Get(), 16), GridOf(16, [](int, int) { return COLORREF{0}; }));
}

// ---- where the stream is left ---------------------------------------------------------

TEST(IcoStreamPosition, AfterAGoodReadItStandsPastTheDataTheDirectoryCounts)
{
    // Each optional count replaces the entry's byte count; unset means the real image size.
    struct Case {
        const char* why;
        std::vector<std::optional<std::uint32_t>> byteCounts;
    };
    const Case cases[] = {
        {"true counts", {std::nullopt, std::nullopt}},
        {"counts that overstate and understate the data", {1000, 3}},
        {"counts near 4 GiB do not wrap", {0xFFFFFFFF, 0xFFFFFFFE}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        std::vector<IcoImageFixture> images = {Image(16), Image(32)};
        // The end is the 6-byte head, plus 16 bytes per entry, plus each count. For counts 1000
        // and 3 that is 6 + 16 + 1000 + 16 + 3 = 1041, whatever data really follows. In the 4 GiB
        // case the sum exceeds 32 bits, and the test expects that full 64-bit position.
        std::int64_t expected = 6;
        for (std::size_t i = 0; i < images.size(); ++i) {
            images[i].bytesInRes = c.byteCounts[i];
            expected += 16 + (c.byteCounts[i] ? *c.byteCounts[i] : testsupport::MakeIcoImage(images[i]).size());
        }
        // 300 bytes follow the icon, so a reader stopping at the end of its data still lies inside
        // the stream.
        const Read read = ReadFrom(IconOf(images), 32, 300);
        ASSERT_TRUE(read.Succeeded()) << read.result.diagnostic;
        EXPECT_EQ(read.position, expected);
    }
}

// ---- hostile input ------------------------------------------------------------------

// Two images, the chosen one last, so that any cut falls inside what is read.
Bytes TwoImageIcon()
{
    // The small image is 4 x 4 at 8 bits and the large one 32 x 32 at 32 bits; with 32 wanted, the
    // last image is taken.
    IcoImageFixture small = Pattern(8);
    IcoImageFixture large = Pattern(32);
    large.size = 32;
    return IconOf({small, large});
}

TEST(IcoHostileInput, EveryTruncationFailsCleanly)
{
    const Bytes whole = TwoImageIcon();
    // One probe spans every truncated read, so any leak in any of them shows at the end.
    const HandleProbe probe;
    // Every prefix, from empty to one byte short of whole. ASSERT stops at the first cut that
    // misbehaves.
    for (std::size_t length = 0; length < whole.size(); ++length) {
        const Read read = ReadFrom(Bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(length)));
        ASSERT_FALSE(read.Succeeded()) << "cut at " << length;
        ASSERT_EQ(read.position, 0) << "cut at " << length;
        ASSERT_FALSE(read.result.diagnostic.empty()) << "cut at " << length;
    }
    EXPECT_EQ(probe.LiveSince(), std::vector<std::uint32_t>{});
}

TEST(IcoHostileInput, AnyCorruptedHeadByteLoadsOrFailsWhole)
{
    const Bytes whole = TwoImageIcon();
    // The directory, both entries and the chosen image's header.
    const std::size_t largeImage = 6 + 2 * 16 + testsupport::MakeIcoImage(Pattern(8)).size();
    std::vector<std::size_t> positions;
    // The first 38 bytes are the 6-byte head and both 16-byte entries.
    for (std::size_t i = 0; i < 38; ++i)
        positions.push_back(i);
    // The 40 bytes of the large image's header.
    for (std::size_t i = 0; i < 40; ++i)
        positions.push_back(largeImage + i);
    int loads = 0;
    for (const std::size_t at : positions) {
        for (const std::uint8_t value : {0x00, 0x01, 0x7F, 0x80, 0xFF}) {
            Bytes bytes = whole;
            bytes[at] = value;
            const HandleProbe probe;
            // Sixteen trailing bytes let a count that overstates the data still land inside the
            // stream.
            const Read read = ReadFrom(bytes, 32, 16);
            const std::string where = "byte " + std::to_string(at) + " = " + std::to_string(value);
            if (read.Succeeded()) {
                ++loads;
                EXPECT_EQ(read.result.diagnostic, "") << where;
                // A load must leave the stream somewhere past the icon's start.
                EXPECT_GT(read.position, 0) << where;
            } else {
                EXPECT_EQ(read.position, 0) << where;
                EXPECT_FALSE(read.result.diagnostic.empty()) << where;
            }
            // The returned icon is excluded; it is freed when read goes out of scope.
            EXPECT_EQ(probe.LiveSince(read.result.handle.Get()), std::vector<std::uint32_t>{}) << where;
        }
    }
    EXPECT_GT(loads, 0) << "bytes the reader does not look at (planes, bit count) must keep the icon readable";
}

// ---- the icon as a picture -----------------------------------------------------------

TEST(IconToBitmap, NoIconGivesNoBitmap)
{
    EXPECT_FALSE(static_cast<bool>(picture::IconToBitmap(HICON{}, 32, kWhite)));
}

TEST(IconToBitmap, GivesADeviceBitmapOfTheSizeAskedWithTheIconStretched)
{
    const Read read = ReadFrom(IconOf({Pattern(24)}));
    ASSERT_TRUE(read.Succeeded()) << read.result.diagnostic;
    // The background COLORREF 0x0000FF is red, so the holes come out red instead of white.
    const gdi_test::Bitmap bitmap(picture::IconToBitmap(read.result.handle.Get(), 8, 0x0000FF).Release());
    ASSERT_TRUE(static_cast<bool>(bitmap));
    const platform::BITMAP object = gdi_test::ObjectOf(bitmap);
    EXPECT_EQ(object.bmWidth, 8);
    EXPECT_EQ(object.bmHeight, 8);
    // A device bitmap matches the display's depth, not the icon's.
    EXPECT_EQ(object.bmBitsPixel, platform::GetDisplayBitsPerPixel());
    const Grid small = PatternOverWhite(Pattern(24));
    // Drawing at 8 from a 4-pixel icon doubles each pixel, so bitmap pixel (x, y) comes from icon
    // pixel (x / 2, y / 2).
    EXPECT_EQ(gdi_test::ReadPixels(bitmap), GridOf(8, [&](int x, int y) -> COLORREF {
                  return PatternHole(x / 2, y / 2) ? 0x0000FF : small[y / 2][x / 2].value;
              }));
}

// ---- the loader's .ico branch -----------------------------------------------------------

class IcoLoader : public ::testing::Test {
protected:
    std::string Write(const std::string& name, const Bytes& bytes) { return folder.WriteFile(name, bytes); }

private:
    // Files written by a test go into a temporary folder with this prefix.
    qvtest::TempFolder folder{"qv-ico-"};
};

TEST_F(IcoLoader, SendsTheImageNearest32DrawnOverWhite)
{
    std::vector<IcoImageFixture> images = {Pattern(8), Pattern(32), Pattern(4)};
    images[0].size = 16;
    images[1].size = 32;
    images[2].size = 48;
    // The upper-case extension still takes the .ico branch. Of 16, 32 and 48, the 32-pixel 32-bit
    // pattern is taken.
    const picture::TPictureLoad load = picture::LoadPicture(Write("three.ICO", IconOf(images)));
    ASSERT_TRUE(load.Sent);
    ASSERT_TRUE(load.Bitmap);
    EXPECT_EQ(load.Diagnostic, "");
    ASSERT_EQ(load.Bitmap->Width(), 32);
    ASSERT_EQ(load.Bitmap->Height(), 32);
    EXPECT_EQ(load.Bitmap->Kind(), picture::bkDevice);
    // Holes show white and opaque pixels keep their low 24 bits.
    EXPECT_EQ(gdi_test::ReadPixels(load.Bitmap->GetHandle()), GridOf(32, [&](int x, int y) -> COLORREF {
                  return PatternHole(x, y) ? kWhite : FromRgb(images[1].pixel(x, y) & 0xFFFFFF);
              }));
}

TEST_F(IcoLoader, AFailedReadSendsAnEmptyBitmapWithTheReason)
{
    struct Case {
        const char* why;
        Bytes bytes;
        const char* reason;
    };
    // 'B' and 'M' land in the reserved word, and ten bytes are past the 6-byte head, so that file
    // fails on "reserved", not on "too short".
    const Case cases[] = {
        {"a 256-pixel image in the file", IconOf({Image(32), Image(16, 0, 0)}), "256"},
        {"a BMP named .ico", Bytes{'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0}, "reserved"},
        {"an empty file", {}, "too short"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const HandleProbe probe;
        const picture::TPictureLoad load = picture::LoadPicture(Write("bad.ico", c.bytes));
        // A failed read is still sent, as an empty bitmap carrying the diagnostic.
        EXPECT_TRUE(load.Sent) << "an empty bitmap is sent";
        ASSERT_TRUE(load.Bitmap);
        EXPECT_TRUE(load.Bitmap->IsEmpty());
        EXPECT_NE(load.Diagnostic.find(c.reason), std::string::npos) << load.Diagnostic;
        // The loader must also free whatever the failed read made.
        EXPECT_EQ(probe.LiveSince(), std::vector<std::uint32_t>{});
    }
}

} // namespace
