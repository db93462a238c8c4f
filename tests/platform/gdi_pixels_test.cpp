// Pixels of the raster layer: DIB section memory and orientation, GetPixel
// and SetPixel (bounds, nearest colours), FillRect clipping and the fourth
// byte of 32-bit pixels.

#include "tests/support/gdi_test_helpers.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <functional>
#include <vector>

namespace {

using namespace platform;
using namespace gdi_test;

// kBlack and kWhite are used alongside these.
const COLORREF kRed = RGB(255, 0, 0);
const COLORREF kBlue = RGB(0, 0, 255);

TEST(GdiSection, FirstRowInMemoryIsTheBottomUnlessTopDown)
{
    // sign 1 makes a bottom-up section of height 2 and -1 a top-down one; the bytes are written
    // the same way in both.
    for (const int sign : {1, -1}) {
        SCOPED_TRACE(sign > 0 ? "bottom-up" : "top-down");
        Section section(kDib24, 3, 2 * sign);
        auto* bytes = static_cast<std::uint8_t*>(section.bits());
        // First row, first pixel: B, G, R. The second row starts after 9 bytes padded to 12.
        bytes[0] = 0x30, bytes[1] = 0x20, bytes[2] = 0x10;
        // A 24-bit row of 3 pixels takes 9 bytes, padded to 12, so bytes 18 to 20 are pixel 2 of
        // the second memory row.
        bytes[12 + 6] = 0x33, bytes[12 + 7] = 0x22, bytes[12 + 8] = 0x11;

        MemDC dc(section);
        // In a bottom-up section the first memory row is the bottom row, y = 1; in a top-down one
        // it is y = 0.
        const int firstRowY = sign > 0 ? 1 : 0;
        EXPECT_EQ(Px(GetPixel(dc, 0, firstRowY)), RGB(0x10, 0x20, 0x30));
        EXPECT_EQ(Px(GetPixel(dc, 2, 1 - firstRowY)), RGB(0x11, 0x22, 0x33));
        // Untouched section memory reads as black.
        EXPECT_EQ(Px(GetPixel(dc, 0, 1 - firstRowY)), kBlack);

        const BITMAP bm = ObjectOf(section);
        // bmBits is the section's own memory pointer, and bmHeight is 2 for both signs.
        EXPECT_EQ(bm.bmBits, section.bits());
        EXPECT_EQ(bm.bmBitsPixel, 24);
        EXPECT_EQ(bm.bmWidth, 3);
        EXPECT_EQ(bm.bmHeight, 2);
        EXPECT_EQ(bm.bmPlanes, 1);
    }
}

// Every section format, both orientations, with an odd width so rows need padding:
// what is written to memory is what GetPixel reads and what SetPixel writes is in memory.
TEST(GdiSection, MemoryAndPixelsAgreeInEveryFormat)
{
    // 16 entries for the 4- and 8-bit formats; entry 0 is what an untouched pixel shows.
    const std::vector<COLORREF> palette16 = {kBlack, RGB(0x12, 0x34, 0x56), kRed, RGB(0x80, 0x90, 0xA0),
                                             RGB(1, 2, 3), RGB(4, 5, 6), RGB(7, 8, 9), RGB(10, 11, 12),
                                             RGB(13, 14, 15), RGB(16, 17, 18), RGB(19, 20, 21), RGB(22, 23, 24),
                                             RGB(25, 26, 27), RGB(28, 29, 30), RGB(31, 32, 33), kWhite};
    // memoryColor goes straight into memory through the view and drawnColor goes through SetPixel;
    // in the 16-bit formats both survive exactly, as RGB(0x84, 0x42, 0x21) in 555 stores 16, 8, 4
    // and reads back 0x84, 0x42, 0x21.
    const struct {
        DibFormat format;
        std::vector<COLORREF> palette;
        COLORREF memoryColor;  // written into memory
        COLORREF drawnColor;   // set with SetPixel; exact in the format
    } cases[] = {
        {kDib1, {RGB(10, 200, 30), RGB(250, 5, 60)}, RGB(250, 5, 60), RGB(250, 5, 60)},
        {kDib4, palette16, RGB(0x12, 0x34, 0x56), RGB(0x80, 0x90, 0xA0)},
        {kDib8, palette16, RGB(0x80, 0x90, 0xA0), RGB(31, 32, 33)},
        {kDib555, {}, RGB(0x84, 0x42, 0x21), RGB(0xFF, 0x08, 0xE7)},
        {kDib565, {}, RGB(0x84, 0x04, 0x21), RGB(0x08, 0x82, 0xFF)},
        {kDib24, {}, RGB(0x12, 0x34, 0x56), RGB(0xFE, 0x01, 0x7F)},
        {kDib32, {}, RGB(0x12, 0x34, 0x56), RGB(0xFE, 0x01, 0x7F)},
        {kDib32Fields, {}, RGB(0x12, 0x34, 0x56), RGB(0xFE, 0x01, 0x7F)},
    };
    for (const auto& c : cases) {
        for (const int sign : {1, -1}) {
            SCOPED_TRACE(testing::Message() << c.format << (sign > 0 ? " bottom-up" : " top-down"));
            // Width 5 is odd, so rows are padded at every depth; height is 3 * sign.
            Section section(c.format, 5, 3 * sign, c.palette);
            const DibView view = section.View();
            // Indexed sections start at index 0, which is palette[0]: RGB(10, 200, 30) for the
            // 1-bit case. The other formats start black.
            const COLORREF background = c.format.bits <= 8 ? c.palette[0] : kBlack;
            view.SetColor(4, 2, c.memoryColor);
            view.SetColor(1, 0, c.memoryColor);

            MemDC dc(section);
            Grid expected = Filled(5, 3, background);
            // Grids are indexed [y][x], and the view uses the same y as GetPixel in both
            // orientations.
            expected[2][4] = expected[0][1] = c.memoryColor;
            EXPECT_EQ(ReadPixels(dc, 5, 3), expected);

            // SetPixel returns the colour it stored, so equality shows drawnColor is exact in the
            // format.
            EXPECT_EQ(Px(SetPixel(dc, 3, 1, c.drawnColor)), c.drawnColor);
            EXPECT_EQ(Px(view.Color(3, 1)), c.drawnColor);
            // The neighbour at x = 4 must be unchanged, so SetPixel wrote no bits or bytes beyond
            // its own pixel.
            EXPECT_EQ(Px(view.Color(4, 1)), background);
            EXPECT_EQ(ObjectOf(section).bmBitsPixel, c.format.bits);
            // bmHeight reads 3 in both orientations.
            EXPECT_EQ(ObjectOf(section).bmHeight, 3);
        }
    }
}

TEST(GdiSection, PackedPixelsKeepLeftmostInTheHighBits)
{
    const std::vector<COLORREF> palette = {kBlack, kRed, kBlue, kWhite};
    // Only entries 0 and 1 matter for 1 bit. Width 10 needs two bytes; bit 7 of byte 0 is pixel 0,
    // and bit 6 of byte 1 is pixel 9, since pixel 8 takes bit 7.
    Section mono(kDib1, 10, -1, palette);
    static_cast<std::uint8_t*>(mono.bits())[0] = 0x80; // pixel 0 only
    static_cast<std::uint8_t*>(mono.bits())[1] = 0x40; // pixel 9 only
    EXPECT_EQ(ReadPixels(mono), (Grid{{kRed, kBlack, kBlack, kBlack, kBlack, kBlack, kBlack, kBlack, kBlack, kRed}}));

    Section nibbles(kDib4, 3, -1, palette);
    // 0x12 holds index 1 (red) for pixel 0 in the high nibble and index 2 (blue) for pixel 1; 0x30
    // gives pixel 2 index 3, white.
    static_cast<std::uint8_t*>(nibbles.bits())[0] = 0x12;
    static_cast<std::uint8_t*>(nibbles.bits())[1] = 0x30;
    EXPECT_EQ(ReadPixels(nibbles), (Grid{{kRed, kBlue, kWhite}}));
}

TEST(GdiSection, SixteenBitPixelsExpandToEightBits)
{
    const struct {
        DibFormat format;
        std::uint16_t raw;
        COLORREF expected;
    } cases[] = {
        // 5-bit v reads as (v << 3) | (v >> 2), 6-bit v as (v << 2) | (v >> 4).
        {kDib555, 0x7C00, kRed},
        {kDib555, (16 << 10) | (1 << 5) | 31, RGB(0x84, 0x08, 0xFF)},
        {kDib555Fields, (16 << 10) | (1 << 5) | 31, RGB(0x84, 0x08, 0xFF)},
        {kDib565, (16 << 11) | (33 << 5) | 1, RGB(0x84, 0x86, 0x08)},
        {kDib565, 0x07E0, RGB(0, 255, 0)},
        {kDib565, 1 << 5, RGB(0, 4, 0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.format << " raw " << std::hex << c.raw);
        Section section(c.format, 1, 1);
        // The 16-bit raw value is copied into the section's only pixel.
        std::memcpy(section.bits(), &c.raw, 2);
        EXPECT_EQ(ReadPixels(section), (Grid{{c.expected}}));
    }
}

TEST(GdiSection, UnsupportedFormatsAreRefused)
{
    struct Case {
        const char* what;
        BITMAPINFO info;
        unsigned usage = DIB_RGB_COLORS;
    };
    // with takes the header by value, applies one change and returns the altered copy, so every
    // case differs from a valid 8-bit 4 x 4 header in one field or, for the last case, only in
    // usage.
    auto with = [](BITMAPINFO info, auto change) {
        change(info.bmiHeader);
        return info;
    };
    const BITMAPINFO base = MakeInfo(kDib8, 4, 4);
    const Case cases[] = {
        {"RLE8", with(base, [](BITMAPINFOHEADER& h) { h.biCompression = BI_RLE8; })},
        {"RLE4", with(MakeInfo(kDib4, 4, 4), [](BITMAPINFOHEADER& h) { h.biCompression = BI_RLE4; })},
        {"0 bits", with(base, [](BITMAPINFOHEADER& h) { h.biBitCount = 0; })},
        {"2 bits", with(base, [](BITMAPINFOHEADER& h) { h.biBitCount = 2; })},
        {"12 bits", with(base, [](BITMAPINFOHEADER& h) { h.biBitCount = 12; })},
        {"width 0", with(base, [](BITMAPINFOHEADER& h) { h.biWidth = 0; })},
        {"width -3", with(base, [](BITMAPINFOHEADER& h) { h.biWidth = -3; })},
        {"height 0", with(base, [](BITMAPINFOHEADER& h) { h.biHeight = 0; })},
        {"palette indices", base, DIB_PAL_COLORS},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The error is cleared first, so a code left over from an earlier call cannot pass the
        // non-zero check.
        SetLastError(0);
        int dummy = 0;
        // bits starts out non-null, so the check below shows that a refused call sets it to
        // nullptr.
        void* bits = &dummy;
        const HBITMAP section = CreateDIBSection(Screen(), &c.info, c.usage, &bits);
        EXPECT_FALSE(section);
        EXPECT_EQ(bits, nullptr);
        const std::uint32_t error = GetLastError();
        EXPECT_NE(error, 0u);
        EXPECT_FALSE(FormatSystemMessage(error).empty());
        // A section wrongly created by a failing case is deleted here, so it stays out of later
        // cases.
        if (section)
            DeleteObject(section);
    }
}

TEST(GdiPixel, OutsideTheBitmapIsInvalid)
{
    Section section(kDib24, 3, 2);
    MemDC dc(section);
    const struct {
        int x, y;
    } points[] = {{-1, 0}, {0, -1}, {3, 0}, {0, 2}, {3, 2}, {INT_MIN, 0}, {0, INT_MAX}, {INT_MAX, INT_MAX}};
    for (const auto& p : points) {
        SCOPED_TRACE(testing::Message() << p.x << "," << p.y);
        EXPECT_EQ(GetPixel(dc, p.x, p.y), CLR_INVALID);
        EXPECT_EQ(SetPixel(dc, p.x, p.y, kRed), CLR_INVALID);
    }
    // None of the refused SetPixel calls changed a pixel.
    EXPECT_EQ(ReadPixels(dc, 3, 2), Filled(3, 2, kBlack));
    EXPECT_EQ(Px(GetPixel(dc, 2, 1)), kBlack);
}

TEST(GdiPixel, MonochromeTakesTheNearerOfBlackAndWhite)
{
    Bitmap mono(MakeMonoBitmap(2, 1));
    MemDC dc(mono);
    const struct {
        // color is what is asked for; set is the black or white that must end up stored: yellow
        // becomes white and pure blue becomes black.
        COLORREF color, set;
    } cases[] = {
        {kWhite, kWhite},           {RGB(200, 200, 200), kWhite}, {RGB(255, 255, 0), kWhite},
        {RGB(50, 50, 50), kBlack},  {kBlue, kBlack},              {RGB(1, 1, 1), kBlack},
        {RGB(250, 250, 250), kWhite},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(Px(c.color)));
        EXPECT_EQ(Px(SetPixel(dc, 1, 0, c.color)), c.set);
        EXPECT_EQ(Px(GetPixel(dc, 1, 0)), c.set);
        // Pixel 0 is never written and must stay black after every case.
        EXPECT_EQ(Px(GetPixel(dc, 0, 0)), kBlack);
    }
}

TEST(GdiPixel, IndexedTakesTheNearestEntryAndTheLowerIndexOnTies)
{
    // Entries 5 to 15 are all white, so RGB(250, 240, 255) lands on 5, the lowest of them.
    std::vector<COLORREF> palette(16, kWhite);
    palette[0] = kBlack;
    palette[1] = RGB(100, 0, 0);
    palette[2] = RGB(0, 0, 200);
    palette[3] = RGB(0, 0, 200); // duplicate: never chosen over 2
    palette[4] = RGB(60, 60, 60);
    const struct {
        COLORREF color;
        std::uint32_t index;
    } cases[] = {
        {RGB(90, 5, 0), 1},   {RGB(50, 0, 0), 0},   // halfway between 0 and 1
        {RGB(0, 0, 200), 2},  {RGB(0, 0, 180), 2},  {RGB(70, 60, 50), 4},
        {RGB(250, 240, 255), 5},
    };
    for (const DibFormat& format : {kDib4, kDib8}) {
        Section section(format, 2, 1, palette);
        MemDC dc(section);
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << format << " " << testing::PrintToString(Px(c.color)));
            EXPECT_EQ(Px(SetPixel(dc, 1, 0, c.color)), palette[c.index]);
            // Raw gives the stored index itself, which tells entry 2 from its duplicate 3 and the
            // white entries apart.
            EXPECT_EQ(section.View().Raw(1, 0), c.index);
        }
    }
}

TEST(GdiFill, FillsTheRectangleClippedToTheBitmap)
{
    const struct {
        RECT rect;
        const char* what;
    } cases[] = {
        {{0, 0, 4, 3}, "whole"},          {{1, 1, 3, 2}, "inside, right and bottom exclusive"},
        {{-5, -5, 2, 1}, "off top-left"}, {{3, 2, 10, 10}, "off bottom-right"},
        {{2, 0, 2, 3}, "empty width"},    {{0, 5, 4, 9}, "wholly below"},
        {{-100, 1, 100, 2}, "wider than the bitmap"},
    };
    const COLORREF marker = RGB(9, 9, 9);
    const COLORREF paint = RGB(0x12, 0x34, 0x56);
    const HBRUSH brush = CreateSolidBrush(paint);
    ASSERT_TRUE(brush);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Section section(kDib24, 4, 3);
        MemDC dc(section);
        // Every pixel starts as marker, so unpainted pixels can be told apart from both paint and
        // black.
        WritePixels(dc, Filled(4, 3, marker));
        const int result = FillRect(dc, &c.rect, brush);
        Grid expected = Filled(4, 3, marker);
        bool drawn = false;
        // The expected grid uses the same half-open test, left and top included, right and bottom
        // excluded, and clips by looping only over the 4 x 3 pixels.
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 4; ++x)
                if (x >= c.rect.left && x < c.rect.right && y >= c.rect.top && y < c.rect.bottom)
                    expected[y][x] = paint, drawn = true;
        // A non-zero result is required only when some pixel was painted; for empty or wholly
        // outside rectangles either result passes.
        if (drawn) {
            EXPECT_NE(result, 0);
        }
        EXPECT_EQ(ReadPixels(dc, 4, 3), expected);
    }
    EXPECT_TRUE(DeleteObject(brush));
}

// Drawing into a 32-bit bitmap writes 0 into the fourth byte; a 32-bit to
// 32-bit copy carries it over.
TEST(GdiFourthByte, DrawingLeavesZero)
{
    const HBRUSH brush = CreateSolidBrush(RGB(0x11, 0x22, 0x33));
    Section source24(kDib24, 3, 2);
    WritePixels(source24, Filled(3, 2, RGB(0x44, 0x55, 0x66)));
    Dib dib(kDib24, 3, 2);
    const struct {
        const char* what;
        std::function<void(HDC)> draw;
        COLORREF color;
    } cases[] = {
        {"FillRect", [&](HDC dc) { RECT r{0, 0, 3, 2}; FillRect(dc, &r, brush); }, RGB(0x11, 0x22, 0x33)},
        {"SetPixel", [&](HDC dc) { WritePixels(dc, Filled(3, 2, RGB(7, 8, 9))); }, RGB(7, 8, 9)},
        {"BitBlt from 24 bits",
         [&](HDC dc) {
             MemDC src(source24);
             BitBlt(dc, 0, 0, 3, 2, src, 0, 0, SRCCOPY);
         },
         RGB(0x44, 0x55, 0x66)},
        {"StretchBlt from 24 bits",
         [&](HDC dc) {
             MemDC src(source24);
             // The 2 x 1 source region is stretched to 3 x 2; source24 is a single colour, so
             // every pixel expects it.
             StretchBlt(dc, 0, 0, 3, 2, src, 0, 0, 2, 1, SRCCOPY);
         },
         RGB(0x44, 0x55, 0x66)},
        {"StretchDIBits from 24 bits",
         [&](HDC dc) { StretchDIBits(dc, 0, 0, 3, 2, 0, 0, 3, 2, dib.data.data(), &dib.info, DIB_RGB_COLORS, SRCCOPY); },
         kBlack},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Section target(kDib32, 3, 2);
        // All 3 * 4 * 2 bytes, fourth bytes included, start as 0xFF, so a 0 read later was written
        // by the drawing.
        std::memset(target.bits(), 0xFF, 3 * 4 * 2);
        {
            // The context is closed before the view reads the memory.
            MemDC dc(target);
            c.draw(dc);
        }
        const DibView view = target.View();
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x) {
                // The top byte of the raw 32-bit value is the fourth byte.
                EXPECT_EQ(view.Raw(x, y) >> 24, 0u) << x << "," << y;
                EXPECT_EQ(Px(view.Color(x, y)), c.color) << x << "," << y;
            }
    }
    DeleteObject(brush);
}

// Between two DIB sections (in-memory pictures) a blit copies the fourth byte.
TEST(GdiFourthByte, ThirtyTwoBitCopyBetweenSectionsKeepsIt)
{
    Section source(kDib32, 3, 1);
    const DibView from = source.View();
    // The high bytes 0x80, 0xFF and 0x01 must all come through the blit unchanged.
    from.SetRaw(0, 0, 0x80102030);
    from.SetRaw(1, 0, 0xFF405060);
    from.SetRaw(2, 0, 0x01708090);
    Section target(kDib32, 3, 1);
    {
        MemDC src(source);
        MemDC dst(target);
        ASSERT_TRUE(BitBlt(dst, 0, 0, 3, 1, src, 0, 0, SRCCOPY));
    }
    const DibView to = target.View();
    EXPECT_EQ(to.Raw(0, 0), 0x80102030u);
    EXPECT_EQ(to.Raw(1, 0), 0xFF405060u);
    EXPECT_EQ(to.Raw(2, 0), 0x01708090u);
}

// Fourth bytes that are random and never 0, over a picture of w x h.
std::vector<std::uint32_t> StrayPixels(int count)
{
    std::vector<std::uint32_t> pixels;
    // A fixed seed gives the same sequence on every call, so separate calls can be compared;
    // fourth is 1 + (state >> 16) % 255, always from 1 to 255.
    std::uint32_t state = 12345;
    for (int i = 0; i < count; ++i) {
        state = state * 1103515245u + 12345u;
        const std::uint32_t fourth = 1 + (state >> 16) % 255;
        pixels.push_back((fourth << 24) | (state & 0xFFFFFF));
    }
    return pixels;
}

constexpr int kW = 5, kH = 3;

// A 32-bit DIB holding StrayPixels, top row first.
void FillStray(const DibView& view)
{
    // Index y * kW + x walks rows top first, the same order RawPixels returns.
    const auto pixels = StrayPixels(kW * kH);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            view.SetRaw(x, y, pixels[static_cast<std::size_t>(y * kW + x)]);
}

// The pixels of `bitmap` read back byte-exact with GetDIBits as 32-bit, top row first.
std::vector<std::uint32_t> RawPixels(HBITMAP bitmap)
{
    // Negative height asks for top-down lines, so buffer row 0 is the top; the check expects all
    // kH lines copied.
    Dib out(kDib32, kW, -kH);
    EXPECT_EQ(GetDIBits(Screen(), bitmap, 0, kH, out.data.data(), &out.info, DIB_RGB_COLORS), kH);
    std::vector<std::uint32_t> pixels;
    const DibView view = out.View();
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            pixels.push_back(view.Raw(x, y));
    return pixels;
}

// Keeps the colour bytes and clears the fourth, giving what drawing into a device bitmap must
// store.
std::vector<std::uint32_t> WithoutFourthBytes(std::vector<std::uint32_t> pixels)
{
    for (std::uint32_t& pixel : pixels)
        pixel &= 0xFFFFFF;
    return pixels;
}

// Drawing into a device-dependent surface (the preview's, a capture's) stores 0
// in the fourth byte: the display has no alpha. Each way of drawing a picture.
TEST(GdiFourthByte, DrawingIntoADeviceBitmapStoresZero)
{
    const auto expected = WithoutFourthBytes(StrayPixels(kW * kH));
    Section source(kDib32, kW, kH);
    FillStray(source.View());
    Dib memory(kDib32, kW, kH);
    FillStray(memory.View());

    const std::function<void(HDC)> ways[] = {
        [&](HDC dc) {
            MemDC src(source);
            ASSERT_TRUE(BitBlt(dc, 0, 0, kW, kH, src, 0, 0, SRCCOPY));
        },
        [&](HDC dc) {
            MemDC src(source);
            // COLORONCOLOR with equal source and destination sizes, so the colours must match
            // exactly.
            SetStretchBltMode(dc, COLORONCOLOR);
            ASSERT_TRUE(StretchBlt(dc, 0, 0, kW, kH, src, 0, 0, kW, kH, SRCCOPY));
        },
        [&](HDC dc) {
            ASSERT_EQ(StretchDIBits(dc, 0, 0, kW, kH, 0, 0, kW, kH, memory.data.data(), &memory.info,
                                    DIB_RGB_COLORS, SRCCOPY),
                      kH);
        },
        // Stretched, so no whole rows are moved at once.
        [&](HDC dc) {
            // The source is kW - 1 wide, stretched to kW.
            ASSERT_GT(StretchDIBits(dc, 0, 0, kW, kH, 0, 0, kW - 1, kH, memory.data.data(), &memory.info,
                                    DIB_RGB_COLORS, SRCCOPY),
                      0);
        },
    };
    int way = 0;
    for (const auto& draw : ways) {
        // The trace shows the value before the increment, so inside the loop body way is 1 to 4,
        // and 4 is the stretched fourth way.
        SCOPED_TRACE(way++);
        Bitmap target(MakeDeviceBitmap(kW, kH));
        {
            MemDC dc(target);
            draw(dc);
        }
        // Every way must store 0 in every fourth byte.
        for (const std::uint32_t pixel : RawPixels(target)) {
            ASSERT_EQ(pixel >> 24, 0u);
        }
        // The stretched way's colours differ from the source layout, so only its fourth bytes are
        // checked.
        if (way != 4) {
            EXPECT_EQ(RawPixels(target), expected);
        }
    }
}

// Capturing from a device-dependent surface stores 0 as well, even where the
// surface holds other fourth bytes (SetDIBits and CopyImage bring them in).
TEST(GdiFourthByte, CapturingFromADeviceBitmapStoresZero)
{
    Dib memory(kDib32, kW, kH);
    FillStray(memory.View());
    Bitmap surface(MakeDeviceBitmap(kW, kH));
    // SetDIBits fills the device bitmap with StrayPixels, fourth bytes included, as the next check
    // confirms.
    ASSERT_EQ(SetDIBits(Screen(), surface, 0, kH, memory.data.data(), &memory.info, DIB_RGB_COLORS), kH);
    ASSERT_EQ(RawPixels(surface), StrayPixels(kW * kH)) << "SetDIBits keeps the fourth bytes";

    Bitmap capture(MakeDeviceBitmap(kW, kH));
    Section section(kDib32, kW, kH);
    // A device bitmap and a 32-bit section both receive the blit from surface; both must end up
    // with zero fourth bytes, although a 32-bit section-to-section blit keeps them.
    for (const HBITMAP into : {capture.get(), section.get()}) {
        {
            MemDC from(surface);
            MemDC to(into);
            ASSERT_TRUE(BitBlt(to, 0, 0, kW, kH, from, 0, 0, SRCCOPY));
        }
        EXPECT_EQ(RawPixels(into), WithoutFourthBytes(StrayPixels(kW * kH)));
    }
}

// Copies between in-memory bitmaps stay byte-exact: CopyImage, both kinds,
// GetDIBits and SetDIBits, and the images GetIconInfo hands out.
TEST(GdiFourthByte, CopiesOfInMemoryBitmapsKeepIt)
{
    const auto stray = StrayPixels(kW * kH);
    Dib memory(kDib32, kW, kH);
    FillStray(memory.View());
    Bitmap device(MakeDeviceBitmap(kW, kH));
    ASSERT_EQ(SetDIBits(Screen(), device, 0, kH, memory.data.data(), &memory.info, DIB_RGB_COLORS), kH);
    Section section(kDib32, kW, kH);
    FillStray(section.View());

    // Both sources hold StrayPixels with non-zero fourth bytes, and every copy of them must match
    // all 32 bits.
    for (const HBITMAP from : {device.get(), section.get()}) {
        ASSERT_EQ(RawPixels(from), stray);
        for (const unsigned flags : {LR_DEFAULTCOLOR, LR_CREATEDIBSECTION}) {
            Bitmap copy(CopyImage(from, IMAGE_BITMAP, 0, 0, flags));
            EXPECT_EQ(RawPixels(copy), stray) << flags;
        }
    }

    // An icon whose colour image has alpha keeps it, and GetIconInfo gives it back.
    Bitmap mask(MakeMonoBitmap(kW, kH));
    // mask is the mono mask and device, which holds StrayPixels, is the colour image.
    const ICONINFO made{true, 0, 0, mask, device};
    const HICON icon = CreateIconIndirect(&made);
    ASSERT_TRUE(icon);
    ICONINFO info{};
    ASSERT_TRUE(GetIconInfo(icon, &info));
    // The colour and mask bitmaps from GetIconInfo are wrapped in Bitmap, like the other bitmaps
    // in these tests; the colour one must still match StrayPixels in all 32 bits.
    Bitmap color(info.hbmColor), iconMask(info.hbmMask);
    EXPECT_EQ(RawPixels(color), stray);
    DestroyIcon(icon);
}

} // namespace
