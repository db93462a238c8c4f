// Blits of the raster layer: BitBlt clipping, the nearest-neighbour sampling
// of StretchBlt and StretchDIBits, the monochrome/colour conversions and the
// raster operations that are refused.

#include "tests/support/gdi_test_helpers.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace platform;
using namespace gdi_test;

// Pixels still holding this grey were never drawn; passing it to Tags makes them show as -2 in the
// tag lists.
const COLORREF kMarker = RGB(0x5B, 0x5B, 0x5B);

std::vector<int> Tags(const Grid& grid) { return gdi_test::Tags(grid, kMarker); }

// A top-down 24-bit section whose pixel (x, y) is Tag(y * width + x).
struct TaggedSection : Section {
    TaggedSection(int width, int height) : Section(kDib24, width, -height)
    {
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                View().SetColor(x, y, Tag(y * width + x));
    }
};

// Stretches a W x 1 (or 1 x W) source onto w x 1 (or 1 x w) and lists the source pixel of each result.
std::vector<int> StretchSpan(bool columns, int from, int to, int mode = BLACKONWHITE)
{
    // Only the stretched axis has length from or to, and the other stays one pixel long, so one
    // case list checks both columns and rows.
    TaggedSection source(columns ? from : 1, columns ? 1 : from);
    Section target(kDib24, columns ? to : 1, columns ? -1 : -to);
    MemDC src(source);
    MemDC dst(target);
    // The mode goes on the destination DC; callers that pass none get BLACKONWHITE.
    SetStretchBltMode(dst, mode);
    EXPECT_TRUE(StretchBlt(dst, 0, 0, columns ? to : 1, columns ? 1 : to, src, 0, 0, columns ? from : 1,
                           columns ? 1 : from, SRCCOPY));
    // Reading back from dst gives one source tag per destination pixel, in order.
    return Tags(ReadPixels(dst, columns ? to : 1, columns ? 1 : to));
}

// Returns start, start + step, and so on, count values in all; Sequence(3, 5, 2) is 2, 7, 12.
std::vector<int> Sequence(int count, int step, int start)
{
    std::vector<int> v;
    for (int i = 0; i < count; ++i)
        v.push_back(start + step * i);
    return v;
}

// Destination pixel i takes source pixel floor((i + 0.5) * from / to). For 3 -> 5 that is 0.3,
// 0.9, 1.5, 2.1, 2.7, so 0, 0, 1, 2, 2. For 640 -> 128 it is 5i + 2.5, hence Sequence(128, 5, 2).
TEST(GdiStretch, SamplesTheCentreOfEachDestinationPixel)
{
    const struct {
        int from, to;
        std::vector<int> taken;
    } cases[] = {
        {3, 5, {0, 0, 1, 2, 2}},
        {5, 2, {1, 3}},
        {2, 7, {0, 0, 0, 1, 1, 1, 1}},
        {7, 3, {1, 3, 5}},
        {4, 1, {2}},
        {1, 4, {0, 0, 0, 0}},
        {4, 8, {0, 0, 1, 1, 2, 2, 3, 3}},
        {6, 6, {0, 1, 2, 3, 4, 5}},
        {640, 128, Sequence(128, 5, 2)},
        {128, 256, [] {
             // Doubling gives (i + 0.5) / 2, whose floor is i / 2, so pixels 0 and 1 both take
             // source 0.
             std::vector<int> v;
             for (int i = 0; i < 256; ++i)
                 v.push_back(i / 2);
             return v;
         }()},
    };
    // Each case runs along a row and along a column, and both must give the same list.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " -> " << c.to);
        EXPECT_EQ(StretchSpan(true, c.from, c.to), c.taken) << "columns";
        EXPECT_EQ(StretchSpan(false, c.from, c.to), c.taken) << "rows";
    }
}

// Shrinking 5 -> 2 and 7 -> 3 would mix neighbours if a mode blended; every mode is expected to
// pick the same single source pixels as the default.
TEST(GdiStretch, EveryModeSamplesAndNoneBlends)
{
    for (const int mode : {BLACKONWHITE, WHITEONBLACK, COLORONCOLOR, HALFTONE}) {
        SCOPED_TRACE(testing::Message() << "mode " << mode);
        EXPECT_EQ(StretchSpan(true, 5, 2, mode), (std::vector<int>{1, 3}));
        EXPECT_EQ(StretchSpan(false, 7, 3, mode), (std::vector<int>{1, 3, 5}));
        EXPECT_EQ(StretchSpan(true, 3, 5, mode), (std::vector<int>{0, 0, 1, 2, 2}));
    }
}

TEST(GdiStretch, BothDirectionsAtOnce)
{
    TaggedSection source(3, 2);
    Section target(kDib24, 5, -4);
    MemDC src(source);
    MemDC dst(target);
    ASSERT_TRUE(StretchBlt(dst, 0, 0, 5, 4, src, 0, 0, 3, 2, SRCCOPY));
    // Columns 0,0,1,2,2; rows 0,0,1,1.
    EXPECT_EQ(Tags(ReadPixels(dst, 5, 4)),
              (std::vector<int>{0, 0, 1, 2, 2, 0, 0, 1, 2, 2, 3, 3, 4, 5, 5, 3, 3, 4, 5, 5}));
}

TEST(GdiStretch, SpansCountFromTheirStarts)
{
    TaggedSection source(10, 3);
    Section target(kDib24, 7, -3);
    MemDC src(source);
    MemDC dst(target);
    // Filling with the marker first lets the tag list show which pixels the blit left alone.
    WritePixels(dst, Filled(7, 3, kMarker));
    // Source columns 2..4 of row 1 onto destination columns 1..5 of row 2.
    ASSERT_TRUE(StretchBlt(dst, 1, 2, 5, 1, src, 2, 1, 3, 1, SRCCOPY));
    // Row 2 starts at index 14. Source row 1 holds tags 10..19, so columns 2..4 are 12..14, and
    // the 3 -> 5 pattern 0, 0, 1, 2, 2 gives 12, 12, 13, 14, 14.
    EXPECT_EQ(Tags(ReadPixels(dst, 7, 3)),
              (std::vector<int>{-2, -2, -2, -2, -2, -2, -2, -2, -2, -2, -2, -2, -2, -2, //
                                -2, 12, 12, 13, 14, 14, -2}));
}

TEST(GdiStretch, ClippingTheDestinationKeepsTheSampling)
{
    TaggedSection source(4, 1);
    Section target(kDib24, 3, -1);
    MemDC src(source);
    MemDC dst(target);
    // 4 -> 6 takes 0,1,1,2,3,3 wherever the span lies.
    WritePixels(dst, Filled(3, 1, kMarker));
    // With x = -3, visible pixels 0..2 are span positions 3..5, which take 2, 3, 3.
    StretchBlt(dst, -3, 0, 6, 1, src, 0, 0, 4, 1, SRCCOPY);
    EXPECT_EQ(Tags(ReadPixels(dst, 3, 1)), (std::vector<int>{2, 3, 3}));

    WritePixels(dst, Filled(3, 1, kMarker));
    // At x = 1 the span fills pixels 1 and 2 as positions 0 and 1, taking 0 and 1; pixel 0 keeps
    // the marker.
    StretchBlt(dst, 1, 0, 6, 1, src, 0, 0, 4, 1, SRCCOPY);
    EXPECT_EQ(Tags(ReadPixels(dst, 3, 1)), (std::vector<int>{-2, 0, 1}));
}

// Any zero or negative width or height, on either side, must leave the destination as it was
// filled; the return value is not checked.
TEST(GdiStretch, EmptyOrNegativeExtentsDrawNothing)
{
    const struct {
        int w, h, sw, sh;
    } cases[] = {{0, 2, 2, 2}, {2, 0, 2, 2}, {-2, 2, 2, 2}, {2, -2, 2, 2},
                 {2, 2, 0, 2}, {2, 2, 2, 0}, {2, 2, -2, 2}, {2, 2, 2, -2}};
    TaggedSection source(4, 4);
    Section target(kDib24, 4, 4);
    MemDC src(source);
    MemDC dst(target);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " from " << c.sw << "x" << c.sh);
        WritePixels(dst, Filled(4, 4, kMarker));
        // Both rectangles start at 2,2 in 4 x 4 bitmaps, so positive extents would have drawn on
        // the grid.
        StretchBlt(dst, 2, 2, c.w, c.h, src, 2, 2, c.sw, c.sh, SRCCOPY);
        EXPECT_EQ(ReadPixels(dst, 4, 4), Filled(4, 4, kMarker));
    }
}

// The expected grid is worked out on its own. A destination pixel changes only if it lies in the
// destination rectangle and its source pixel (x - c.x + c.sx, y - c.y + c.sy) lies in the 4 x 4
// source. For example, the 5 x 5 copy at 2,1 fills only columns 2..3 of rows 1..3.
TEST(GdiBitBlt, CopiesAreClippedToBothBitmaps)
{
    const struct {
        int x, y, w, h, sx, sy;
    } cases[] = {{0, 0, 4, 4, 0, 0},   {-1, -1, 4, 4, 0, 0}, {0, 0, 4, 4, 2, 2},
                 {2, 1, 5, 5, 0, 0},   {0, 0, 3, 3, -1, -1}, {1, 1, 2, 1, 0, 3}};
    TaggedSection source(4, 4);
    Section target(kDib24, 4, 4);
    MemDC src(source);
    MemDC dst(target);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " at " << c.x << "," << c.y << " from " << c.sx
                                        << "," << c.sy);
        WritePixels(dst, Filled(4, 4, kMarker));
        // Every case, even one clipped to a sliver, is expected to report success.
        EXPECT_TRUE(BitBlt(dst, c.x, c.y, c.w, c.h, src, c.sx, c.sy, SRCCOPY));
        Grid expected = Filled(4, 4, kMarker);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x) {
                const int fx = x - c.x + c.sx, fy = y - c.y + c.sy;
                const bool inDest = x >= c.x && x < c.x + c.w && y >= c.y && y < c.y + c.h;
                if (inDest && fx >= 0 && fx < 4 && fy >= 0 && fy < 4)
                    expected[y][x] = Tag(fy * 4 + fx);
            }
        EXPECT_EQ(ReadPixels(dst, 4, 4), expected);
    }
}

// Any raster operation but SRCCOPY, 0 included, is refused by both BitBlt and StretchBlt, and the
// destination must stay untouched.
TEST(GdiBitBlt, OnlySourceCopyIsSupported)
{
    const std::uint32_t rops[] = {0x00EE0086 /* SRCPAINT */, 0x008800C6 /* SRCAND */, 0x00000042 /* BLACKNESS */,
                                  0x00F00021 /* PATCOPY */, 0x00330008 /* NOTSRCCOPY */, 0};
    TaggedSection source(2, 2);
    Section target(kDib24, 2, 2);
    MemDC src(source);
    MemDC dst(target);
    WritePixels(dst, Filled(2, 2, kMarker));
    for (const std::uint32_t rop : rops) {
        SCOPED_TRACE(testing::Message() << std::hex << rop);
        EXPECT_FALSE(BitBlt(dst, 0, 0, 2, 2, src, 0, 0, rop));
        EXPECT_FALSE(StretchBlt(dst, 0, 0, 2, 2, src, 0, 0, 1, 1, rop));
        EXPECT_EQ(ReadPixels(dst, 2, 2), Filled(2, 2, kMarker));
    }
}

class GdiBlitDepth : public testing::TestWithParam<int> {};

// This runs at each display depth listed below. The test expects these colours to come back
// exactly through a device bitmap, even at 16 bits.
TEST_P(GdiBlitDepth, CopiesBetweenDeviceBitmapsAndSections)
{
    DisplayDepth depth(GetParam());
    const Grid pixels = {{RGB(0xFF, 0, 0), RGB(0, 0x04, 0xFF), RGB(0x84, 0xF7, 0x21)},
                         {kWhite, RGB(0x08, 0x82, 0xC6), kBlack}};
    Section source(kDib24, 3, 2);
    WritePixels(source, pixels);
    Bitmap device(MakeDeviceBitmap(3, 2));
    Section back(kDib32, 3, 2);
    {
        MemDC src(source);
        MemDC dev(device);
        MemDC dst(back);
        // The pixels go from the 24-bit section into a device bitmap, then back into a 32-bit
        // section through StretchBlt at 1:1.
        ASSERT_TRUE(BitBlt(dev, 0, 0, 3, 2, src, 0, 0, SRCCOPY));
        EXPECT_EQ(ReadPixels(dev, 3, 2), pixels);
        ASSERT_TRUE(StretchBlt(dst, 0, 0, 3, 2, dev, 0, 0, 3, 2, SRCCOPY));
    }
    // This read runs after the block has destroyed the MemDCs, so no DC still holds back.
    EXPECT_EQ(ReadPixels(back), pixels);

    Bitmap device2(MakeDeviceBitmap(3, 2));
    {
        MemDC dev(device);
        MemDC dev2(device2);
        // A copy between two device bitmaps at the same depth must also keep every pixel.
        ASSERT_TRUE(BitBlt(dev2, 0, 0, 3, 2, dev, 0, 0, SRCCOPY));
    }
    EXPECT_EQ(ReadPixels(device2), pixels);
}

INSTANTIATE_TEST_SUITE_P(GdiDepths, GdiBlitDepth, testing::Values(32, 24, 16));

// The copies that must follow the monochrome rules: BitBlt, StretchBlt at 1:1 and doubled.
struct CopyKind {
    const char* name;
    // Factor by which the copy enlarges; the destination bitmap and the expected grid are both
    // made that much larger.
    int scale;
    // Copies a w x h area from the origin of s to the origin of d and returns the blit's result.
    std::function<bool(HDC dst, HDC src, int w, int h)> copy;
};
// Each monochrome test runs all three copies, so the conversion rules must hold for stretched
// copies as for plain ones.
const CopyKind kCopies[] = {
    {"BitBlt", 1, [](HDC d, HDC s, int w, int h) { return BitBlt(d, 0, 0, w, h, s, 0, 0, SRCCOPY); }},
    {"StretchBlt 1:1", 1, [](HDC d, HDC s, int w, int h) { return StretchBlt(d, 0, 0, w, h, s, 0, 0, w, h, SRCCOPY); }},
    {"StretchBlt x2", 2,
     [](HDC d, HDC s, int w, int h) { return StretchBlt(d, 0, 0, 2 * w, 2 * h, s, 0, 0, w, h, SRCCOPY); }},
};

// Repeats each pixel scale times across and each widened row scale times down, so {{a, b}} at 2
// gives {{a, a, b, b}, {a, a, b, b}}.
Grid Scaled(const Grid& grid, int scale)
{
    Grid out;
    for (const auto& row : grid) {
        std::vector<Px> wide;
        for (Px px : row)
            wide.insert(wide.end(), static_cast<std::size_t>(scale), px);
        out.insert(out.end(), static_cast<std::size_t>(scale), wide);
    }
    return out;
}

// Going to monochrome, a source pixel equal to the source DC's background colour becomes white,
// and any other pixel becomes black. The near miss RGB(10, 20, 31) turns black. With a white
// background, the white pixel is the only one kept white.
TEST(GdiMonochrome, ColourToMonoWhitensTheSourceBackground)
{
    const COLORREF key = RGB(10, 20, 30);
    const Grid colours = {{key, kWhite, RGB(10, 20, 31), kBlack, key}};
    const struct {
        COLORREF sourceBackground;
        Grid expected;
    } cases[] = {
        {key, {{kWhite, kBlack, kBlack, kBlack, kWhite}}},
        {kWhite, {{kBlack, kWhite, kBlack, kBlack, kBlack}}},
    };
    for (const CopyKind& kind : kCopies) {
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << kind.name << " background " << testing::PrintToString(Px(c.sourceBackground)));
            Section source(kDib24, 5, 1);
            WritePixels(source, colours);
            Bitmap mono(MakeMonoBitmap(5 * kind.scale, kind.scale));
            MemDC src(source);
            MemDC dst(mono);
            SetBkColor(src, c.sourceBackground);
            SetBkColor(dst, c.sourceBackground == kWhite ? key : kWhite); // the destination's is not used
            ASSERT_TRUE(kind.copy(dst, src, 5, 1));
            EXPECT_EQ(ReadPixels(dst, 5 * kind.scale, kind.scale), Scaled(c.expected, kind.scale));
        }
    }
}

// Going from monochrome, black bits take the destination DC's text colour and white bits take its
// background colour.
TEST(GdiMonochrome, MonoToColourTakesTheDestinationColours)
{
    const COLORREF text = RGB(200, 0, 0);
    const COLORREF back = RGB(0, 0, 200);
    for (const CopyKind& kind : kCopies) {
        SCOPED_TRACE(kind.name);
        Bitmap mono(MakeMonoBitmap(5, 1));
        WritePixels(mono, {{kBlack, kWhite, kWhite, kBlack, kWhite}});
        Section target(kDib24, 5 * kind.scale, kind.scale);
        MemDC src(mono);
        MemDC dst(target);
        SetTextColor(src, RGB(1, 2, 3)); // the source's colours are not used
        SetBkColor(src, RGB(4, 5, 6));
        SetTextColor(dst, text);
        SetBkColor(dst, back);
        ASSERT_TRUE(kind.copy(dst, src, 5, 1));
        EXPECT_EQ(ReadPixels(dst, 5 * kind.scale, kind.scale), Scaled({{text, back, back, text, back}}, kind.scale));
    }
}

// With no colours set, the defaults turn white bits into white and black bits into black, so the
// copy equals the source.
TEST(GdiMonochrome, MonoToColourWithDefaultColoursIsBlackAndWhite)
{
    Bitmap mono(MakeMonoBitmap(2, 1));
    WritePixels(mono, {{kWhite, kBlack}});
    Section target(kDib32, 2, 1);
    MemDC src(mono);
    MemDC dst(target);
    ASSERT_TRUE(BitBlt(dst, 0, 0, 2, 1, src, 0, 0, SRCCOPY));
    EXPECT_EQ(ReadPixels(dst, 2, 1), (Grid{{kWhite, kBlack}}));
}

// Between two monochrome bitmaps the bits are copied as they are, whatever colours either DC
// holds.
TEST(GdiMonochrome, MonoToMonoCopiesBits)
{
    const Grid bits = {{kWhite, kBlack, kWhite, kWhite, kBlack}};
    for (const CopyKind& kind : kCopies) {
        SCOPED_TRACE(kind.name);
        Bitmap from(MakeMonoBitmap(5, 1));
        WritePixels(from, bits);
        Bitmap to(MakeMonoBitmap(5 * kind.scale, kind.scale));
        MemDC src(from);
        MemDC dst(to);
        // Colours that would invert the bits if either conversion were applied.
        SetBkColor(src, kBlack);
        SetTextColor(src, kWhite);
        SetBkColor(dst, kBlack);
        SetTextColor(dst, kWhite);
        ASSERT_TRUE(kind.copy(dst, src, 5, 1));
        EXPECT_EQ(ReadPixels(dst, 5 * kind.scale, kind.scale), Scaled(bits, kind.scale));
    }
}

// A small picture in `format` whose colours the format holds exactly.
struct PictureCase {
    DibFormat format;
    std::vector<COLORREF> palette;
    Grid pixels;
};

// The 1-bit case uses a two-colour palette and shows both entries in each row. The 4- and 8-bit
// cases index a four-colour palette. The bitfield and direct formats take no palette.
std::vector<PictureCase> Pictures()
{
    const COLORREF a = RGB(0x84, 0x42, 0x21), b = RGB(0xFF, 0x08, 0xE7), c = RGB(0x12, 0x34, 0x56);
    return {
        {kDib1, {RGB(10, 200, 30), RGB(250, 5, 60)},
         {{RGB(10, 200, 30), RGB(250, 5, 60), RGB(250, 5, 60)}, {RGB(250, 5, 60), RGB(10, 200, 30), RGB(10, 200, 30)}}},
        {kDib4, {kBlack, a, b, c}, {{a, b, c}, {c, kBlack, a}}},
        {kDib8, {kBlack, a, b, c}, {{c, b, a}, {a, a, kBlack}}},
        {kDib555, {}, {{a, b, kWhite}, {kBlack, b, a}}},
        {kDib565, {}, {{RGB(0x84, 0x04, 0x21), b, kWhite}, {kBlack, b, RGB(0x08, 0x82, 0xFF)}}},
        {kDib24, {}, {{a, b, c}, {c, RGB(1, 2, 3), a}}},
        {kDib32, {}, {{a, b, c}, {c, RGB(1, 2, 3), a}}},
        {kDib32Fields, {}, {{a, b, c}, {c, RGB(1, 2, 3), a}}},
    };
}

// Each format is drawn bottom-up (positive height) and top-down (negative height) at 1:1. The test
// expects the same upright picture either way, so row y of View is picture row y in both orders.
TEST(GdiStretchDIBits, DrawsEveryFormatInBothOrientations)
{
    for (const PictureCase& p : Pictures()) {
        for (const int sign : {1, -1}) {
            SCOPED_TRACE(testing::Message() << p.format << (sign > 0 ? " bottom-up" : " top-down"));
            Dib dib(p.format, 3, 2 * sign, p.palette);
            for (int y = 0; y < 2; ++y)
                for (int x = 0; x < 3; ++x)
                    dib.View().SetColor(x, y, p.pixels[y][x].value);
            Section target(kDib24, 3, 2);
            MemDC dst(target);
            // StretchDIBits returns zero on failure; any other value passes.
            EXPECT_NE(StretchDIBits(dst, 0, 0, 3, 2, 0, 0, 3, 2, dib.data.data(), &dib.info, DIB_RGB_COLORS, SRCCOPY),
                      0);
            EXPECT_EQ(ReadPixels(dst, 3, 2), p.pixels);
        }
    }
}

// This is the same 3 x 2 to 5 x 4 stretch as GdiStretch.BothDirectionsAtOnce, expected to take the
// same source pixels.
TEST(GdiStretchDIBits, StretchesWithTheSameSampling)
{
    Dib dib(kDib24, 3, 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            dib.View().SetColor(x, y, Tag(y * 3 + x));
    Section target(kDib24, 5, 4);
    MemDC dst(target);
    EXPECT_NE(StretchDIBits(dst, 0, 0, 5, 4, 0, 0, 3, 2, dib.data.data(), &dib.info, DIB_RGB_COLORS, SRCCOPY), 0);
    EXPECT_EQ(Tags(ReadPixels(dst, 5, 4)),
              (std::vector<int>{0, 0, 1, 2, 2, 0, 0, 1, 2, 2, 3, 3, 4, 5, 5, 3, 3, 4, 5, 5}));
}

// Source coordinates of a bottom-up DIB count from its last picture row. So sy = 0 is the bottom
// row (tags 4, 5) and sy = 2 is the top (tags 0, 1). A 2-row span at sy = 1 covers the top two
// rows and is still drawn upright as 0 1 / 2 3.
TEST(GdiStretchDIBits, BottomUpSourceOriginIsTheLowerLeftCorner)
{
    // Picture rows from the top: tags 0 1 / 2 3 / 4 5.
    Dib dib(kDib24, 2, 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 2; ++x)
            dib.View().SetColor(x, y, Tag(y * 2 + x));
    const struct {
        int sx, sy, sw, sh;
        std::vector<int> drawn; // 2 x 2 destination, row by row; -2 = untouched
    } cases[] = {
        {0, 0, 1, 1, {4, -2, -2, -2}},
        {1, 0, 1, 1, {5, -2, -2, -2}},
        {1, 2, 1, 1, {1, -2, -2, -2}},
        {0, 1, 2, 1, {2, 3, -2, -2}},
        {0, 1, 2, 2, {0, 1, 2, 3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.sx << "," << c.sy << " " << c.sw << "x" << c.sh);
        Section target(kDib24, 2, 2);
        MemDC dst(target);
        WritePixels(dst, Filled(2, 2, kMarker));
        // The destination extent equals the source extent, so each case copies at 1:1 into the
        // top-left corner.
        EXPECT_NE(StretchDIBits(dst, 0, 0, c.sw, c.sh, c.sx, c.sy, c.sw, c.sh, dib.data.data(), &dib.info,
                                DIB_RGB_COLORS, SRCCOPY),
                  0);
        EXPECT_EQ(Tags(ReadPixels(dst, 2, 2)), c.drawn);
    }
}

TEST(GdiStretchDIBits, CompressedSourcesAreRefused)
{
    const std::uint8_t rle[] = {2, 1, 0, 1}; // two pixels of index 1, end of bitmap
    // Both RLE compressions are refused: StretchDIBits must return 0 and leave the marker in
    // place.
    for (const auto& [format, compression] :
         {std::pair{kDib8, BI_RLE8}, std::pair{kDib4, BI_RLE4}}) {
        SCOPED_TRACE(format.name);
        BITMAPINFO info = MakeInfo(format, 2, 1, std::vector<COLORREF>{kBlack, kWhite});
        info.bmiHeader.biCompression = compression;
        info.bmiHeader.biSizeImage = sizeof rle;
        Section target(kDib24, 2, 1);
        MemDC dst(target);
        WritePixels(dst, Filled(2, 1, kMarker));
        EXPECT_EQ(StretchDIBits(dst, 0, 0, 2, 1, 0, 0, 2, 1, rle, &info, DIB_RGB_COLORS, SRCCOPY), 0);
        EXPECT_EQ(ReadPixels(dst, 2, 1), Filled(2, 1, kMarker));
    }
}

} // namespace
