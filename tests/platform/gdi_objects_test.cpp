// Object lifetime in the raster layer: handle checking, creation of device
// bitmaps at each display depth, selection and deletion rules, context state.

#include "tests/support/gdi_test_helpers.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>

namespace {

using namespace platform;
using namespace gdi_test;

TEST(GdiHandles, DeletedUnknownAndNullHandlesFailEveryCall)
{
    // Each dead handle is created and then deleted with success, so any later failure comes from
    // the deletion and not from a failed creation.
    const HBITMAP deadBitmap = MakeDeviceBitmap(2, 2);
    ASSERT_TRUE(deadBitmap);
    ASSERT_TRUE(DeleteObject(deadBitmap));
    const HDC deadDc = CreateCompatibleDC(HDC{});
    ASSERT_TRUE(deadDc);
    ASSERT_TRUE(DeleteDC(deadDc));
    const HBRUSH deadBrush = CreateSolidBrush(RGB(1, 2, 3));
    ASSERT_TRUE(deadBrush);
    ASSERT_TRUE(DeleteObject(deadBrush));
    // unknownBitmap and unknownDc wrap an id that no creation call in this test returned.
    const HBITMAP unknownBitmap{{0x7FFFFF00}};
    const HDC unknownDc{0x7FFFFF00};

    // These live objects fill the other argument of most cases, so each of those calls has only
    // one bad handle and its failure can be blamed on it.
    Bitmap target(MakeDeviceBitmap(2, 2));
    Bitmap loose(MakeDeviceBitmap(2, 2));
    MemDC dc(target);
    const HBRUSH brush = CreateSolidBrush(RGB(9, 9, 9));
    const RECT rect{0, 0, 2, 2};
    Dib dib(kDib24, 2, 2);
    BITMAPINFO info = MakeInfo(kDib24, 2, 2);
    std::vector<std::uint8_t> buffer(64);
    BITMAP bm{};

    // Each lambda returns true when the call reports failure in its own way: 0 from GetObject,
    // StretchDIBits, GetDIBits, SetDIBits and FillRect, a null handle or false from SelectObject,
    // BitBlt, StretchBlt, CopyImage and the deletions, and CLR_INVALID from GetPixel and SetPixel.
    const struct {
        const char* call;
        std::function<bool()> fails;
    } cases[] = {
        {"GetObject(deleted bitmap)", [&] { return GetObject(deadBitmap, &bm) == 0; }},
        {"GetObject(unknown)", [&] { return GetObject(unknownBitmap, &bm) == 0; }},
        {"GetObject(0)", [&] { return GetObject(HGDIOBJ{}, &bm) == 0; }},
        {"GetObject(brush)", [&] { return GetObject(brush, &bm) == 0; }},
        {"SelectObject(dc, deleted bitmap)", [&] { return !SelectObject(dc, deadBitmap); }},
        {"SelectObject(dc, unknown)", [&] { return !SelectObject(dc, unknownBitmap); }},
        {"SelectObject(deleted dc, bitmap)", [&] { return !SelectObject(deadDc, loose); }},
        {"SelectObject(unknown dc, bitmap)", [&] { return !SelectObject(unknownDc, loose); }},
        {"BitBlt(deleted dest)", [&] { return !BitBlt(deadDc, 0, 0, 1, 1, dc, 0, 0, SRCCOPY); }},
        {"BitBlt(deleted source)", [&] { return !BitBlt(dc, 0, 0, 1, 1, deadDc, 0, 0, SRCCOPY); }},
        {"BitBlt(null source)", [&] { return !BitBlt(dc, 0, 0, 1, 1, HDC{}, 0, 0, SRCCOPY); }},
        {"StretchBlt(deleted dest)", [&] { return !StretchBlt(deadDc, 0, 0, 1, 1, dc, 0, 0, 1, 1, SRCCOPY); }},
        {"StretchBlt(unknown source)",
         [&] { return !StretchBlt(dc, 0, 0, 1, 1, unknownDc, 0, 0, 1, 1, SRCCOPY); }},
        {"StretchDIBits(deleted dc)",
         [&] {
             return StretchDIBits(deadDc, 0, 0, 2, 2, 0, 0, 2, 2, dib.data.data(), &dib.info, DIB_RGB_COLORS,
                                  SRCCOPY) == 0;
         }},
        {"GetDIBits(deleted bitmap)",
         [&] { return GetDIBits(Screen(), deadBitmap, 0, 2, buffer.data(), &info, DIB_RGB_COLORS) == 0; }},
        {"GetDIBits(unknown bitmap)",
         [&] { return GetDIBits(Screen(), unknownBitmap, 0, 2, buffer.data(), &info, DIB_RGB_COLORS) == 0; }},
        {"GetDIBits(deleted dc)",
         [&] { return GetDIBits(deadDc, loose, 0, 2, buffer.data(), &info, DIB_RGB_COLORS) == 0; }},
        {"SetDIBits(deleted bitmap)",
         [&] { return SetDIBits(Screen(), deadBitmap, 0, 2, dib.data.data(), &dib.info, DIB_RGB_COLORS) == 0; }},
        {"GetPixel(deleted dc)", [&] { return GetPixel(deadDc, 0, 0) == CLR_INVALID; }},
        {"GetPixel(unknown dc)", [&] { return GetPixel(unknownDc, 0, 0) == CLR_INVALID; }},
        {"SetPixel(deleted dc)", [&] { return SetPixel(deadDc, 0, 0, RGB(1, 1, 1)) == CLR_INVALID; }},
        {"FillRect(deleted dc)", [&] { return FillRect(deadDc, &rect, brush) == 0; }},
        {"FillRect(deleted brush)", [&] { return FillRect(dc, &rect, deadBrush) == 0; }},
        {"CopyImage(deleted bitmap)", [&] { return !CopyImage(deadBitmap, IMAGE_BITMAP, 0, 0, LR_DEFAULTCOLOR); }},
        {"CopyImage(unknown, section)",
         [&] { return !CopyImage(unknownBitmap, IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION); }},
        {"DeleteObject(deleted bitmap)", [&] { return !DeleteObject(deadBitmap); }},
        {"DeleteObject(deleted brush)", [&] { return !DeleteObject(deadBrush); }},
        {"DeleteObject(unknown)", [&] { return !DeleteObject(unknownBitmap); }},
        {"DeleteDC(deleted dc)", [&] { return !DeleteDC(deadDc); }},
        {"DeleteDC(unknown dc)", [&] { return !DeleteDC(unknownDc); }},
        {"DeleteDC(0)", [&] { return !DeleteDC(HDC{}); }},
    };
    // The cases run one after another against the same live objects, so a case that wrongly
    // changed them would also show up in the checks below; the streamed name tells which call did
    // not fail.
    for (const auto& c : cases)
        EXPECT_TRUE(c.fails()) << c.call;

    // None of the failures touched the live objects.
    EXPECT_EQ(ReadPixels(dc, 2, 2), Filled(2, 2, RGB(0, 0, 0)));
    // loose was offered only to dead or unknown contexts, and it still reports its width of 2.
    EXPECT_EQ(ObjectOf(loose).bmWidth, 2);
    // The brush is a raw handle, so it is deleted by hand; the deletion succeeds only if the
    // failing FillRect calls left it alive.
    EXPECT_TRUE(DeleteObject(brush));
}

// Each pass creates a bitmap and a context and deletes both before the next pass, so an allocator
// that handed out freed numbers again would give a repeated id, which the set insert then reports.
TEST(GdiHandles, NumbersAreNotReusedAfterDeletion)
{
    std::set<std::uint32_t> bitmaps, contexts;
    HBITMAP first{};
    for (int i = 0; i < 4; ++i) {
        const HBITMAP bitmap = MakeMonoBitmap(1, 1);
        const HDC dc = CreateCompatibleDC(HDC{});
        ASSERT_TRUE(bitmap);
        ASSERT_TRUE(dc);
        if (i == 0)
            first = bitmap;
        EXPECT_TRUE(bitmaps.insert(bitmap.id).second) << "bitmap number reused: " << bitmap.id;
        EXPECT_TRUE(contexts.insert(dc.id).second) << "context number reused: " << dc.id;
        EXPECT_TRUE(DeleteObject(bitmap));
        EXPECT_TRUE(DeleteDC(dc));
    }
    BITMAP bm{};
    // first was deleted in pass 0; the three later creations must not have brought its number back
    // to life.
    EXPECT_EQ(GetObject(first, &bm), 0);
}

// A new context starts with a white background, black text and BLACKONWHITE, and every setter
// returns the value it replaces: the second SetBkColor returns RGB(1, 2, 3) from the first.
TEST(GdiContext, ColoursAndStretchModeReturnThePreviousValue)
{
    MemDC dc;
    EXPECT_EQ(Px(GetBkColor(dc)), RGB(255, 255, 255));
    EXPECT_EQ(Px(GetTextColor(dc)), RGB(0, 0, 0));
    EXPECT_EQ(GetStretchBltMode(dc), BLACKONWHITE);

    EXPECT_EQ(Px(SetBkColor(dc, RGB(1, 2, 3))), RGB(255, 255, 255));
    EXPECT_EQ(Px(SetBkColor(dc, RGB(4, 5, 6))), RGB(1, 2, 3));
    EXPECT_EQ(Px(GetBkColor(dc)), RGB(4, 5, 6));
    EXPECT_EQ(Px(SetTextColor(dc, RGB(7, 8, 9))), RGB(0, 0, 0));
    // Setting the text colour back to black returns 7, 8, 9 and leaves the context at its starting
    // text colour.
    EXPECT_EQ(Px(SetTextColor(dc, RGB(0, 0, 0))), RGB(7, 8, 9));
    EXPECT_EQ(SetStretchBltMode(dc, COLORONCOLOR), BLACKONWHITE);
    EXPECT_EQ(SetStretchBltMode(dc, HALFTONE), COLORONCOLOR);
    EXPECT_EQ(GetStretchBltMode(dc), HALFTONE);

    // Each context keeps its own state.
    MemDC other;
    // other was made after dc was changed and still shows the defaults.
    EXPECT_EQ(Px(GetBkColor(other)), RGB(255, 255, 255));
    EXPECT_EQ(GetStretchBltMode(other), BLACKONWHITE);
}

// Five objects are made: bitmap, brush, memory context, screen context and icon, and the count
// must rise by exactly 5.
TEST(GdiHandles, LiveObjectCountFollowsEveryKindButTheStockBitmap)
{
    const std::size_t start = LiveObjectCount();
    const HBITMAP bitmap = MakeDeviceBitmap(2, 2);
    const HBRUSH brush = CreateSolidBrush(RGB(1, 2, 3));
    const HDC memory = CreateCompatibleDC(HDC{}); // holds the stock bitmap, which is not counted
    const HDC screen = GetDC(0);
    // bitmap is passed as the mask with no colour bitmap, and the icon still counts as a single
    // object of its own.
    const ICONINFO info{true, 0, 0, bitmap, {}};
    const HICON icon = CreateIconIndirect(&info);
    ASSERT_TRUE(bitmap && brush && memory && screen && icon);
    EXPECT_EQ(LiveObjectCount(), start + 5);

    // Each release call matches its creator: DestroyIcon for the icon, ReleaseDC for GetDC,
    // DeleteDC for the memory context and DeleteObject for the rest; the count must end back at
    // start.
    EXPECT_TRUE(DestroyIcon(icon));
    EXPECT_EQ(ReleaseDC(0, screen), 1);
    EXPECT_TRUE(DeleteDC(memory));
    EXPECT_TRUE(DeleteObject(brush));
    EXPECT_TRUE(DeleteObject(bitmap));
    EXPECT_EQ(LiveObjectCount(), start);
}

TEST(GdiContext, SystemColours)
{
    // Fixed values are expected for these three system colours.
    EXPECT_EQ(Px(GetSysColor(COLOR_BTNFACE)), RGB(0xF0, 0xF0, 0xF0));
    EXPECT_EQ(Px(GetSysColor(COLOR_WINDOW)), RGB(0xFF, 0xFF, 0xFF));
    EXPECT_EQ(Px(GetSysColor(COLOR_WINDOWTEXT)), RGB(0, 0, 0));
}

class GdiDisplayDepth : public testing::TestWithParam<int> {};

TEST_P(GdiDisplayDepth, CompatibleBitmapOfTheScreenHasTheDisplayDepth)
{
    // depth holds the chosen display depth for the test, and the next line checks that
    // GetDisplayBitsPerPixel now reports it.
    DisplayDepth depth(GetParam());
    EXPECT_EQ(GetDisplayBitsPerPixel(), GetParam());
    Bitmap bitmap(MakeDeviceBitmap(3, 2));
    ASSERT_TRUE(bitmap);
    const BITMAP bm = ObjectOf(bitmap);
    EXPECT_EQ(bm.bmBitsPixel, GetParam());
    EXPECT_EQ(bm.bmPlanes, 1);
    EXPECT_EQ(bm.bmWidth, 3);
    EXPECT_EQ(bm.bmHeight, 2);
    // A device bitmap exposes no pixel memory, unlike a DIB section, whose bmBits is its memory.
    EXPECT_EQ(bm.bmBits, nullptr);
    // A new device bitmap reads all black at every depth.
    EXPECT_EQ(ReadPixels(bitmap), Filled(3, 2, RGB(0, 0, 0)));

    // A memory context starts with a monochrome bitmap, whatever the display depth.
    MemDC dc;
    // With only its starting bitmap selected, a memory context gives 1-bit bitmaps from
    // CreateCompatibleBitmap.
    Bitmap mono(CreateCompatibleBitmap(dc, 4, 3));
    ASSERT_TRUE(mono);
    EXPECT_EQ(ObjectOf(mono).bmBitsPixel, 1);
    EXPECT_EQ(ObjectOf(mono).bmWidth, 4);
}

TEST_P(GdiDisplayDepth, PixelsSurviveTheDeviceLayout)
{
    DisplayDepth depth(GetParam());
    // Channels that 5 (and, for green, 6) bits hold exactly.
    const Grid pixels = {{RGB(0, 0, 0), RGB(0xFF, 0xFF, 0xFF), RGB(0xFF, 0, 0)},
                         {RGB(0, 0x10, 0xFF), RGB(0x84, 0xF7, 0x21), RGB(0x08, 0xE7, 0xC6)}};
    // At 16 bits 0x84 is stored as the 5-bit value 16 and reads back as (16 << 3) | (16 >> 2) =
    // 132 = 0x84, so the round trip below must be exact at every depth.
    Bitmap bitmap(MakeDeviceBitmap(3, 2));
    WritePixels(bitmap, pixels);
    EXPECT_EQ(ReadPixels(bitmap), pixels);
}

INSTANTIATE_TEST_SUITE_P(GdiDepths, GdiDisplayDepth, testing::Values(32, 24, 16));

// Any zero or negative width or height is refused, negative height included, for both the screen
// and a memory context.
TEST(GdiBitmaps, EmptySizesAreRefused)
{
    const struct {
        int width, height;
    } sizes[] = {{0, 1}, {1, 0}, {-1, 1}, {1, -5}, {0, 0}};
    MemDC dc;
    for (const auto& s : sizes) {
        SCOPED_TRACE(testing::Message() << s.width << "x" << s.height);
        EXPECT_FALSE(CreateCompatibleBitmap(Screen(), s.width, s.height));
        EXPECT_FALSE(CreateCompatibleBitmap(dc, s.width, s.height));
    }
}

TEST(GdiBitmaps, MonochromeBitmapStartsBlack)
{
    // Width 9 makes a row take more than one byte of bits.
    Bitmap mono(MakeMonoBitmap(9, 2));
    ASSERT_TRUE(mono);
    const BITMAP bm = ObjectOf(mono);
    EXPECT_EQ(bm.bmBitsPixel, 1);
    EXPECT_EQ(bm.bmWidth, 9);
    EXPECT_EQ(bm.bmHeight, 2);
    EXPECT_EQ(ReadPixels(mono), Filled(9, 2, RGB(0, 0, 0)));
}

TEST(GdiSelection, SelectReturnsThePreviousObject)
{
    Bitmap a(MakeDeviceBitmap(2, 1));
    Bitmap b(MakeDeviceBitmap(3, 1));
    MemDC dc;
    // The first selection returns the context's starting bitmap; it is kept so it can be selected
    // back in later.
    const HGDIOBJ initial = SelectObject(dc, a);
    ASSERT_TRUE(initial);
    // The initial object is the 1 x 1 monochrome bitmap.
    const BITMAP stock = ObjectOf(initial);
    EXPECT_EQ(stock.bmWidth, 1);
    EXPECT_EQ(stock.bmHeight, 1);
    EXPECT_EQ(stock.bmBitsPixel, 1);

    EXPECT_EQ(SelectObject(dc, b), a.get());
    // x = 2 exists only in the 3-wide b, so a valid read proves b is selected.
    EXPECT_EQ(GetPixel(dc, 2, 0), RGB(0, 0, 0)); // b is the 3-pixel one
    EXPECT_EQ(SelectObject(dc, initial), b.get());
    // The starting bitmap is 1 x 1, so x = 1 lies outside it.
    EXPECT_EQ(GetPixel(dc, 1, 0), CLR_INVALID); // back to 1 x 1
    EXPECT_EQ(SelectObject(dc, a), initial);
    // Selecting a bitmap that is already in this context succeeds and returns that same bitmap,
    // unlike selecting it into a second context.
    EXPECT_EQ(SelectObject(dc, a), a.get()) << "reselecting into the same context is not a second context";
    // The starting bitmap goes back in, so a is no longer selected when its wrapper releases it; a
    // selected bitmap cannot be deleted, as SelectedBitmapCannotBeDeleted checks.
    SelectObject(dc, initial);
}

TEST(GdiSelection, BitmapBelongsToOneContextAtATime)
{
    Bitmap bitmap(MakeDeviceBitmap(2, 2));
    MemDC first;
    MemDC second;
    const HGDIOBJ firstInitial = SelectObject(first, bitmap);
    ASSERT_TRUE(firstInitial);
    SetPixel(first, 1, 1, RGB(10, 20, 30));

    // While first holds bitmap, selecting it into second returns null and leaves second's own
    // bitmap in place.
    EXPECT_FALSE(SelectObject(second, bitmap));
    EXPECT_EQ(GetPixel(second, 1, 1), CLR_INVALID) << "second context must keep its own 1 x 1 bitmap";
    EXPECT_EQ(Px(GetPixel(first, 1, 1)), RGB(10, 20, 30));

    // Once first gives bitmap up, second can take it, and the pixel set through first moves with
    // the bitmap.
    SelectObject(first, firstInitial);
    EXPECT_TRUE(SelectObject(second, bitmap));
    EXPECT_EQ(Px(GetPixel(second, 1, 1)), RGB(10, 20, 30));
}

TEST(GdiSelection, SelectedBitmapCannotBeDeleted)
{
    const HBITMAP bitmap = MakeDeviceBitmap(2, 2);
    MemDC dc;
    const HGDIOBJ initial = SelectObject(dc, bitmap);
    ASSERT_TRUE(initial);
    SetPixel(dc, 0, 0, RGB(1, 2, 3));

    // The delete is refused while bitmap is selected, and both the handle and the context keep
    // working.
    EXPECT_FALSE(DeleteObject(bitmap));
    EXPECT_EQ(ObjectOf(bitmap).bmWidth, 2);
    EXPECT_EQ(Px(GetPixel(dc, 0, 0)), RGB(1, 2, 3));
    SetPixel(dc, 1, 0, RGB(4, 5, 6));
    EXPECT_EQ(Px(GetPixel(dc, 1, 0)), RGB(4, 5, 6));

    // Selecting the starting bitmap back returns bitmap, after which the delete succeeds and
    // GetObject no longer knows the handle.
    EXPECT_EQ(SelectObject(dc, initial), bitmap);
    EXPECT_TRUE(DeleteObject(bitmap));
    BITMAP bm{};
    EXPECT_EQ(GetObject(bitmap, &bm), 0);
}

TEST(GdiSelection, DeletingTheContextReleasesItsBitmap)
{
    const HBITMAP bitmap = MakeDeviceBitmap(2, 2);
    const HDC dc = CreateCompatibleDC(HDC{});
    ASSERT_TRUE(SelectObject(dc, bitmap));
    SetPixel(dc, 1, 0, RGB(50, 60, 70));
    // Deleting the context frees its hold on bitmap without deleting the bitmap, and the dead
    // context's handle then fails GetPixel.
    EXPECT_TRUE(DeleteDC(dc));
    EXPECT_EQ(GetPixel(dc, 0, 0), CLR_INVALID);

    {
        MemDC other(bitmap); // selectable again
        EXPECT_EQ(Px(GetPixel(other, 1, 0)), RGB(50, 60, 70));
    }
    // bitmap was never deleted along with dc, so this first deletion succeeds.
    EXPECT_TRUE(DeleteObject(bitmap));
}

} // namespace
