// GetDIBits and SetDIBits: every DIB format in and out of a device bitmap at
// each display depth, the fixed palettes and nearest-colour mapping, colour
// tables that are carried over, 16-bit packing and scan-line numbering.

#include "tests/support/gdi_test_helpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace {

using namespace platform;
using namespace gdi_test;

// Checks GetDIBits and SetDIBits against device bitmaps, sections and monochrome bitmaps, mostly
// by writing colours through one call and reading them back through the other. Holds5, Holds6,
// TargetHolds and SourceHolds decide which kPool colours a format carries exactly. The
// parameterised round trip compares those colours and blanks the rest, whose nearest-colour
// mapping the index tests check with worked cases. ExpectIndices reads one top-down row and
// compares raw pixel values and the colour table; ExpectSectionIndices first builds that row as a
// section from an IndexedSection. RowsPicture gives each row its own colour so the scan-line tests
// can tell which rows moved.
const COLORREF kMarker = RGB(0x5B, 0x5B, 0x5B);

// Used both as sources and as targets, so each depth and orientation runs 9 x 9 format pairs.
const DibFormat kAllFormats[] = {kDib1,  kDib4,  kDib8,  kDib555,     kDib565,
                                 kDib555Fields, kDib24, kDib32, kDib32Fields};

// Whether 5 (or 6) bits hold the 8-bit value exactly once it is expanded back.
bool Holds5(std::uint8_t v) { return (((v >> 3) << 3) | (v >> 5)) == v; }
// Holds6(0x82) gives (0x20 << 2) | 2 = 0x82 and holds, while Holds5(0x82) gives (0x10 << 3) | 4 =
// 0x84 and fails; that is why RGB(0xFF, 0x82, 0x00) below is exact in 5-6-5 only.
bool Holds6(std::uint8_t v) { return (((v >> 2) << 2) | (v >> 6)) == v; }

// Red and blue get 5 bits, green 6. RGB(0x08, 0x04, 0x10) holds here, but in 5-5-5 its green
// fails, since Holds5(0x04) rebuilds 0.
bool Holds565(COLORREF c) { return Holds5(GetRValue(c)) && Holds6(GetGValue(c)) && Holds5(GetBValue(c)); }

// Whether GetDIBits into `format` from a device bitmap gives `c` back exactly.
bool TargetHolds(const DibFormat& format, COLORREF c)
{
    // Indexed targets get the fixed palette as their table, so only a colour equal to one of its
    // entries comes back unchanged.
    if (format.bits <= 8) {
        const auto palette = FixedPalette(format.bits);
        return std::find(palette.begin(), palette.end(), c) != palette.end();
    }
    // A green mask of 0x07E0 marks 5-6-5; any other 16-bit format is checked as 5 bits on every
    // channel.
    if (format.bits == 16)
        return format.greenMask == 0x07E0 ? Holds565(c)
                                          : Holds5(GetRValue(c)) && Holds5(GetGValue(c)) && Holds5(GetBValue(c));
    // 24 and 32 bits carry all three 8-bit channels.
    return true;
}

// An indexed source carries the test's own colour table, so any pool colour can be written into
// it; other sources are limited like targets.
bool SourceHolds(const DibFormat& format, COLORREF c) { return format.bits <= 8 || TargetHolds(format, c); }

// Black and white first: they survive everything.
const COLORREF kPool[] = {
    kBlack, kWhite,
    // The 16 standard colours.
    RGB(0x80, 0, 0), RGB(0, 0x80, 0), RGB(0x80, 0x80, 0), RGB(0, 0, 0x80), RGB(0x80, 0, 0x80), RGB(0, 0x80, 0x80),
    RGB(0xC0, 0xC0, 0xC0), RGB(0x80, 0x80, 0x80), RGB(0xFF, 0, 0), RGB(0, 0xFF, 0), RGB(0xFF, 0xFF, 0),
    RGB(0, 0, 0xFF), RGB(0xFF, 0, 0xFF), RGB(0, 0xFF, 0xFF),
    // Points of the 3-3-2 grid.
    RGB(36, 73, 85), RGB(219, 146, 170), RGB(109, 182, 255), RGB(255, 0, 85),
    // Exact in 5-5-5 (and some in 5-6-5).
    RGB(0x84, 0x42, 0x21), RGB(0xE7, 0x08, 0xC6), RGB(0x10, 0xF7, 0x63),
    // Exact in 5-6-5 only.
    RGB(0x08, 0x04, 0x10), RGB(0xFF, 0x82, 0x00),
    // Only 24 and 32 bits.
    RGB(0x12, 0x34, 0x56), RGB(0xFE, 0x01, 0x7F),
};

// The parameter is the display depth in bits.
class GdiDibRoundTrip : public testing::TestWithParam<int> {};

// SetDIBits from every format into a device bitmap, then GetDIBits into every
// format; each colour that both ends and the display hold must come back.
TEST_P(GdiDibRoundTrip, EveryFormatPairAtThisDepth)
{
    DisplayDepth depth(GetParam());
    const int width = 7, height = 5;
    for (const DibFormat& from : kAllFormats) {
        std::vector<COLORREF> colours;
        // Keeps the colours the source can hold. At a 16-bit display the device bitmap is checked
        // as 5-6-5, so only colours exact there are kept.
        for (COLORREF c : kPool)
            if (SourceHolds(from, c) && (GetParam() != 16 || Holds565(c)))
                colours.push_back(c);
        // The 1-bit table gets two entries, the third kept colour and then white, so a read that
        // took index 0 as black and 1 as white would fail.
        if (from.bits == 1)
            colours = {colours[2], colours[1]}; // index 0 is not black
        // A 4-bit table has 16 entries, and at 24 or 32 bits all 27 pool colours pass the filter,
        // so the list is cut.
        if (from.bits == 4 && colours.size() > 16)
            colours.resize(16);

        // 1 builds a bottom-up source (positive height) and -1 a top-down one. The target below
        // uses the opposite sign, so each orientation is converted into the other.
        for (const int sign : {1, -1}) {
            SCOPED_TRACE(testing::Message() << "from " << from << (sign > 0 ? " bottom-up" : " top-down"));
            // For indexed formats the kept colours become the table SetColor must find indices in;
            // other formats get an empty span.
            Dib dib(from, width, sign * height, from.bits <= 8 ? std::span<const COLORREF>(colours)
                                                               : std::span<const COLORREF>());
            Grid picture(height);
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x) {
                    // Colours cycle in raster order. With width 7 and two colours, row 0 starts
                    // with colours[0] and row 1 with colours[1], since 7 % 2 = 1.
                    const COLORREF c = colours[(y * width + x) % colours.size()];
                    dib.View().SetColor(x, y, c);
                    // picture is the expected grid from top to bottom, whatever the DIB's row
                    // order in memory.
                    picture[y].push_back(c);
                }
            Bitmap device(MakeDeviceBitmap(width, height));
            // SetDIBits returns the number of scan lines it set, which must be all 5.
            ASSERT_EQ(SetDIBits(Screen(), device, 0, height, dib.data.data(), &dib.info, DIB_RGB_COLORS), height);
            // Every kept colour survives the device bitmap at this depth, so the picture comes
            // back exactly before any GetDIBits.
            EXPECT_EQ(ReadPixels(device), picture);

            for (const DibFormat& to : kAllFormats) {
                SCOPED_TRACE(testing::Message() << "to " << to << (sign > 0 ? " top-down" : " bottom-up"));
                BITMAPINFO info = MakeInfo(to, width, -sign * height);
                // Filled with 0xCD so a pixel GetDIBits fails to write reads back as that pattern
                // rather than as zero, which would pass as black.
                std::vector<std::uint8_t> bits(static_cast<std::size_t>(StrideOf(width, to.bits) * height), 0xCD);
                ASSERT_EQ(GetDIBits(Screen(), device, 0, height, bits.data(), &info, DIB_RGB_COLORS), height);
                if (to.bits <= 8) {
                    // The returned table is the fixed palette of 2, 16 or 256 entries, whatever
                    // colours the device bitmap holds.
                    EXPECT_EQ(ColorTable(info, 1 << to.bits), FixedPalette(to.bits));
                }
                // Decoded through info, which now carries the table GetDIBits wrote.
                Grid got = DibView(info, bits.data()).Colors();
                // Colours the target cannot hold exactly are set to CLR_INVALID in both grids, so
                // only the exact ones are compared here.
                Grid expected = picture;
                for (int y = 0; y < height; ++y)
                    for (int x = 0; x < width; ++x)
                        if (!TargetHolds(to, picture[y][x].value))
                            got[y][x] = expected[y][x] = CLR_INVALID; // mapped, checked elsewhere
                EXPECT_EQ(got, expected);
            }
        }
    }
}

// The three depths the round trip runs at; 16 brings the 5-6-5 filter above into play.
INSTANTIATE_TEST_SUITE_P(GdiDepths, GdiDibRoundTrip, testing::Values(32, 24, 16));

// Reads one row of `source` with GetDIBits at `bits` and checks indices and colour table.
void ExpectIndices(HBITMAP source, int bits, const std::vector<std::uint32_t>& indices,
                   const std::vector<COLORREF>& table)
{
    // One column per expected index.
    const int width = static_cast<int>(indices.size());
    // Only the bit count matters here; height -1 makes a single top-down row.
    BITMAPINFO info = MakeInfo(DibFormat{"", bits}, width, -1);
    // One row is one stride: 11 pixels at 4 bits take 6 bytes, padded to 8.
    std::vector<std::uint8_t> buffer(static_cast<std::size_t>(StrideOf(width, bits)));
    ASSERT_EQ(GetDIBits(Screen(), source, 0, 1, buffer.data(), &info, DIB_RGB_COLORS), 1);
    const DibView view(info, buffer.data());
    std::vector<std::uint32_t> got;
    for (int x = 0; x < width; ++x)
        got.push_back(view.Raw(x, 0));
    EXPECT_EQ(got, indices);
    // Only as many table entries as the caller expects are compared.
    EXPECT_EQ(ColorTable(info, static_cast<int>(table.size())), table);
}

// The 4-bit case holds ties. RGB(64, 0, 0) is 64 from black and 64 from RGB(0x80, 0, 0) and gets
// 0. RGB(0xA0, 0xA0, 0xA0) is 0x20 per channel from 0xC0C0C0 and from 0x808080 and gets 7, the
// index 0xC0C0C0 itself maps to.
TEST(GdiDibits, ColoursMapToTheNearestFixedEntryLowestIndexOnTies)
{
    // Each colour is written to one column of a single-row device bitmap, and the index at the
    // same position is expected back.
    const struct {
        int bits;
        std::vector<COLORREF> colours;
        std::vector<std::uint32_t> indices;
    } cases[] = {
        {1,
         {kBlack, kWhite, RGB(50, 50, 50), RGB(200, 200, 200), RGB(0, 0, 255), RGB(255, 255, 0)},
         {0, 1, 0, 1, 0, 1}},
        {4,
         {RGB(64, 0, 0), RGB(0xA0, 0xA0, 0xA0), RGB(0xC0, 0xC0, 0xC0), RGB(0xFF, 0x10, 0x10), RGB(0x80, 0x80, 0),
          RGB(0, 0, 0x80), RGB(0, 0, 0x40), RGB(0x90, 0x90, 0x90), kWhite, RGB(0, 0xFF, 0xFF), RGB(0xF0, 0xF0, 0xF0)},
         {0, 7, 7, 9, 3, 4, 0, 8, 15, 14, 15}},
        {8,
         {RGB(18, 0, 0), RGB(19, 0, 0), RGB(0, 0, 42), RGB(0, 0, 43), kWhite, RGB(146, 73, 170), RGB(200, 100, 100),
          RGB(0, 255, 0), RGB(255, 0, 0), RGB(0, 0, 255)},
         {0, 32, 0, 1, 255, 138, 173, 28, 224, 3}},
    };
    // In the 8-bit case each channel goes to its nearest grid level and the index is red << 5 |
    // green << 2 | blue. RGB(200, 100, 100) gives red 182 (level 5), green 109 (level 3) and blue
    // 85 (level 1), so 160 + 12 + 1 = 173. RGB(18, 0, 0) lies halfway between red 0 and 36 and
    // takes level 0.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.bits << " bits");
        const int width = static_cast<int>(c.colours.size());
        Bitmap device(MakeDeviceBitmap(width, 1));
        // One row, colours left to right.
        WritePixels(device, {std::vector<Px>(c.colours.begin(), c.colours.end())});
        // The table must be the fixed palette of the bit count.
        ExpectIndices(device, c.bits, c.indices, FixedPalette(c.bits));
    }
}

// A section of one row holding `raw` indices into `palette`.
struct IndexedSection {
    // Label for SCOPED_TRACE.
    const char* what;
    DibFormat format;
    // The section's colour table.
    std::vector<COLORREF> palette;
    // Values written with SetRaw, one per column; their count sets the width.
    std::vector<std::uint32_t> raw;
};

// `count` entries made by `entry`, with entry `copy` a repeat of entry `of`.
template <class Entry>
std::vector<COLORREF> PaletteWithRepeat(int count, Entry entry, int copy, int of)
{
    std::vector<COLORREF> palette;
    for (int i = 0; i < count; ++i)
        palette.push_back(entry(i));
    // The repeat gives two indices one colour, so a read that went through colours rather than
    // indices could not keep both. In the 4-bit case entries 9 and 3 are both RGB(48, 207, 7).
    palette[static_cast<std::size_t>(copy)] = palette[static_cast<std::size_t>(of)];
    return palette;
}

// Reads the section at `bits` and checks indices and colour table.
void ExpectSectionIndices(const IndexedSection& source, int bits, const std::vector<std::uint32_t>& indices,
                          const std::vector<COLORREF>& table)
{
    const int width = static_cast<int>(source.raw.size());
    // A single row with the given palette.
    Section section(source.format, width, 1, source.palette);
    for (int x = 0; x < width; ++x)
        section.View().SetRaw(x, 0, source.raw[static_cast<std::size_t>(x)]);
    // The section is read like any other bitmap.
    ExpectIndices(section, bits, indices, table);
}

TEST(GdiDibits, SameBitCountKeepsIndicesAndColourTable)
{
    const IndexedSection cases[] = {
        {"1-bit section", kDib1, {RGB(200, 0, 0), RGB(0, 0, 200)}, {1, 0, 1, 1, 0}},
        {"4-bit section with a repeated entry", kDib4,
         PaletteWithRepeat(16, [](int i) { return RGB(i * 16, 255 - i * 16, 7); }, 9, 3), {9, 3, 15, 0, 5}},
        {"8-bit section with a repeated entry", kDib8,
         PaletteWithRepeat(256, [](int i) { return RGB(i, 255 - i, (i * 7) & 0xFF); }, 200, 100),
         {200, 100, 255, 0, 1}},
    };
    for (const IndexedSection& c : cases) {
        SCOPED_TRACE(c.what);
        // Read at its own bit count, the section gives back its raw values and its own table,
        // repeated entries included, not the fixed palette.
        ExpectSectionIndices(c, c.format.bits, c.raw, c.palette);
    }
    {
        SCOPED_TRACE("monochrome bitmap");
        // A monochrome bitmap read at 1 bit gets black then white as its table, with white pixels
        // at index 1.
        Bitmap mono(MakeMonoBitmap(5, 1));
        WritePixels(mono, {{kWhite, kBlack, kWhite, kWhite, kBlack}});
        ExpectIndices(mono, 1, {1, 0, 1, 1, 0}, {kBlack, kWhite});
    }
}

TEST(GdiDibits, OtherBitCountsUseTheFixedPalette)
{
    // RGB(36, 73, 85) lies on the 3-3-2 grid at levels 1, 2 and 1, so 32 + 8 + 1 = 41. RGB(18, 0,
    // 0) is halfway between red levels and takes 0. For the 8-bit source, 0xC0 and 0xA0 grey both
    // give 7.
    const struct {
        IndexedSection source;
        int bits;
        std::vector<std::uint32_t> indices;
    } cases[] = {
        // 0x12,0x34,0x56 -> red level 0 (18 is as far from 0 as from 36), green 1 (52 is nearest 36), blue 1 (85).
        {{"4-bit section read as 8 bits", kDib4, {RGB(36, 73, 85), kWhite, RGB(18, 0, 0), RGB(0x12, 0x34, 0x56)},
          {0, 1, 2, 3}},
         8,
         {41, 255, 0, 0 << 5 | 1 << 2 | 1}},
        {{"8-bit section read as 4 bits", kDib8,
          {RGB(0xC0, 0xC0, 0xC0), RGB(0xA0, 0xA0, 0xA0), RGB(0x80, 0, 0), kWhite},
          {0, 1, 2, 3}},
         4,
         {7, 7, 1, 15}},
        {{"4-bit section read as 1 bit", kDib4, {RGB(200, 200, 200), RGB(40, 40, 40)}, {0, 1}}, 1, {1, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source.what);
        // The source's own table is dropped; the expected table is the fixed palette of the target
        // bit count.
        ExpectSectionIndices(c.source, c.bits, c.indices, FixedPalette(c.bits));
    }
    for (const int bits : {4, 8}) {
        SCOPED_TRACE(testing::Message() << "monochrome bitmap read as " << bits << " bits");
        Bitmap mono(MakeMonoBitmap(2, 1));
        WritePixels(mono, {{kWhite, kBlack}});
        // White goes to the last fixed entry, 15 or 255, and black to 0.
        ExpectIndices(mono, bits, {bits == 4 ? 15u : 255u, 0}, FixedPalette(bits));
    }
}

TEST(GdiDibits, SixteenBitTargetsKeepTheTopBitsOfEachChannel)
{
    Bitmap device(MakeDeviceBitmap(3, 1));
    // Each channel keeps its top bits with no rounding. 0x0F >> 3 = 1, although 0x0F is nearer
    // 2/31 of full, and 0x07 >> 3 = 0. Green 0x87 gives 16 in five bits and 33 in six.
    WritePixels(device, {{RGB(0xFF, 0x87, 0x0F), kWhite, RGB(0x07, 0x03, 0xF8)}});
    const struct {
        DibFormat format;
        std::vector<std::uint32_t> raw;
    } cases[] = {
        {kDib555, {0x7C00 | 16 << 5 | 1, 0x7FFF, 0x001F}},
        {kDib555Fields, {0x7C00 | 16 << 5 | 1, 0x7FFF, 0x001F}},
        {kDib565, {0xF800 | 33 << 5 | 1, 0xFFFF, 0x001F}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format.name);
        // A single row, so the sign of the height makes no difference.
        BITMAPINFO info = MakeInfo(c.format, 3, 1);
        // Three 2-byte pixels are 6 bytes, padded to a stride of 8.
        std::vector<std::uint8_t> buffer(8, 0xCD);
        ASSERT_EQ(GetDIBits(Screen(), device, 0, 1, buffer.data(), &info, DIB_RGB_COLORS), 1);
        const DibView view(info, buffer.data());
        EXPECT_EQ((std::vector<std::uint32_t>{view.Raw(0, 0), view.Raw(1, 0), view.Raw(2, 0)}), c.raw);
    }
}

TEST(GdiDibits, SixteenBitSourcesExpandTheirChannels)
{
    // Expansion repeats the top bits below. A 5-bit v becomes v << 3 | v >> 2, so 16 gives 0x84
    // and 31 gives 0xFF. A 6-bit v becomes v << 2 | v >> 4, so 33 gives 0x86 and 1 gives 4.
    const struct {
        DibFormat format;
        std::uint16_t raw;
        COLORREF expected;
    } cases[] = {
        {kDib555, 16 << 10 | 1 << 5 | 31, RGB(0x84, 0x08, 0xFF)},
        {kDib555Fields, 31 << 10 | 16 << 5 | 1, RGB(0xFF, 0x84, 0x08)},
        {kDib565, 16 << 11 | 33 << 5 | 1, RGB(0x84, 0x86, 0x08)},
        {kDib565, 1 << 5, RGB(0, 4, 0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.format << " " << std::hex << c.raw);
        Dib dib(c.format, 1, 1);
        // The single 16-bit pixel fills the row's first two bytes.
        std::memcpy(dib.data.data(), &c.raw, 2);
        Bitmap device(MakeDeviceBitmap(1, 1));
        ASSERT_EQ(SetDIBits(Screen(), device, 0, 1, dib.data.data(), &dib.info, DIB_RGB_COLORS), 1);
        // The device bitmap is read back as colours, so the expansion SetDIBits made is what is
        // compared.
        EXPECT_EQ(ReadPixels(device), (Grid{{c.expected}}));
    }
}

TEST(GdiDibits, SetIntoMonochromeTakesTheNearerOfBlackAndWhite)
{
    // Each colour becomes whichever of black and white is nearer: 200 grey and yellow go white, 50
    // grey goes black.
    Dib colours(kDib24, 5, 1);
    const COLORREF row[] = {RGB(200, 200, 200), RGB(50, 50, 50), kWhite, kBlack, RGB(255, 255, 0)};
    for (int x = 0; x < 5; ++x)
        colours.View().SetColor(x, 0, row[x]);
    Bitmap mono(MakeMonoBitmap(5, 1));
    ASSERT_EQ(SetDIBits(Screen(), mono, 0, 1, colours.data.data(), &colours.info, DIB_RGB_COLORS), 1);
    EXPECT_EQ(ReadPixels(mono), (Grid{{kWhite, kBlack, kWhite, kBlack, kWhite}}));

    // A 1-bit DIB goes by its colours, not its indices.
    const std::vector<COLORREF> inverted = {kWhite, kBlack};
    // With white at index 0, the pixels left at index 0 read white; only pixel 1, set to index 1,
    // reads black.
    Dib bits(kDib1, 3, 1, inverted);
    bits.View().SetRaw(1, 0, 1);
    Bitmap mono2(MakeMonoBitmap(3, 1));
    ASSERT_EQ(SetDIBits(Screen(), mono2, 0, 1, bits.data.data(), &bits.info, DIB_RGB_COLORS), 1);
    EXPECT_EQ(ReadPixels(mono2), (Grid{{kWhite, kBlack, kWhite}}));
}

// A 2 x 4 device bitmap whose rows (from the top) have distinct colours.
Grid RowsPicture()
{
    // Row y has red 10 + 40y (10, 50, 90, 130), green 5 or 105 by column and blue 77, so no two
    // rows match.
    Grid picture(4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 2; ++x)
            picture[y].push_back(RGB(10 + 40 * y, 5 + 100 * x, 77));
    return picture;
}

TEST(GdiDibits, ScanLinesCountFromTheBottom)
{
    const Grid picture = RowsPicture();
    Bitmap device(MakeDeviceBitmap(2, 4));
    WritePixels(device, picture);
    // 2 pixels at 3 bytes are 6 bytes, padded to 8.
    const int stride = StrideOf(2, 24);

    {
        SCOPED_TRACE("lines 1 and 2 into a buffer of two lines");
        BITMAPINFO info = MakeInfo(kDib24, 2, 4);
        std::vector<std::uint8_t> buffer(static_cast<std::size_t>(2 * stride));
        ASSERT_EQ(GetDIBits(Screen(), device, 1, 2, buffer.data(), &info, DIB_RGB_COLORS), 2);
        BITMAPINFO twoLines = MakeInfo(kDib24, 2, 2);
        EXPECT_EQ(DibView(twoLines, buffer.data()).Colors(), (Grid{picture[1], picture[2]}));
    }
    {
        SCOPED_TRACE("lines 3 to 7 of a 4-line bitmap");
        BITMAPINFO info = MakeInfo(kDib24, 2, 4);
        std::vector<std::uint8_t> buffer(static_cast<std::size_t>(5 * stride));
        ASSERT_EQ(GetDIBits(Screen(), device, 3, 5, buffer.data(), &info, DIB_RGB_COLORS), 1);
        BITMAPINFO oneLine = MakeInfo(kDib24, 2, 1);
        EXPECT_EQ(DibView(oneLine, buffer.data()).Colors(), (Grid{picture[0]}));
    }
    {
        SCOPED_TRACE("start past the top");
        BITMAPINFO info = MakeInfo(kDib24, 2, 4);
        std::vector<std::uint8_t> buffer(static_cast<std::size_t>(4 * stride));
        // Start 4 is past the last scan line, 3, so nothing is copied.
        EXPECT_EQ(GetDIBits(Screen(), device, 4, 1, buffer.data(), &info, DIB_RGB_COLORS), 0);
    }
    {
        SCOPED_TRACE("whole bitmap, top-down");
        // A negative height asks for top-down order.
        BITMAPINFO info = MakeInfo(kDib24, 2, -4);
        std::vector<std::uint8_t> buffer(static_cast<std::size_t>(4 * stride));
        ASSERT_EQ(GetDIBits(Screen(), device, 0, 4, buffer.data(), &info, DIB_RGB_COLORS), 4);
        EXPECT_EQ(buffer[0], 77); // first row in memory is the top row: blue of pixel (0, 0)
        EXPECT_EQ(DibView(info, buffer.data()).Colors(), picture);
    }
}

TEST(GdiDibits, SetDIBitsWritesOnlyTheGivenScanLines)
{
    const Grid picture = RowsPicture();
    Bitmap device(MakeDeviceBitmap(2, 4));
    // kMarker fills every row first, so rows SetDIBits leaves alone can be told apart.
    WritePixels(device, Filled(2, 4, kMarker));
    // Two lines in memory, bottom-up: scan line 1 (picture row 2), then scan line 2 (row 1).
    BITMAPINFO twoLines = MakeInfo(kDib24, 2, 2);
    std::vector<std::uint8_t> buffer(static_cast<std::size_t>(2 * StrideOf(2, 24)));
    const DibView view(twoLines, buffer.data());
    for (int x = 0; x < 2; ++x) {
        view.SetColor(x, 0, picture[1][x].value);
        view.SetColor(x, 1, picture[2][x].value);
    }
    const BITMAPINFO info = MakeInfo(kDib24, 2, 4);
    ASSERT_EQ(SetDIBits(Screen(), device, 1, 2, buffer.data(), &info, DIB_RGB_COLORS), 2);
    EXPECT_EQ(ReadPixels(device), (Grid{Filled(2, 1, kMarker)[0], picture[1], picture[2], Filled(2, 1, kMarker)[0]}));
}

} // namespace
