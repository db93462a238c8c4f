// TRasterBitmap::ConvertToMask: a monochrome device image that marks exactly
// the pixels of one colour, from every kind of storage.

#include "tests/picture/raster_bitmap_helpers.h"
#include "tests/support/gdi_test_helpers.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace rbtest;

using gdi_test::kBlack;
using gdi_test::kWhite;
// Differs from white by one in red only, so an exact comparison must leave it unmarked.
const COLORREF kNearWhite = RGB(254, 255, 255);

// White, near-white, white in the first row; black, white, white-but-blue-254 in the second.
COLORREF Sample(int x, int y)
{
    // Indexed [y][x], with y 0 to 1 and x 0 to 2.
    static const COLORREF rows[2][3] = {{kWhite, kNearWhite, kWhite}, {kBlack, kWhite, RGB(255, 255, 254)}};
    return rows[y][x];
}
// Row by row: white, near-white, white gives W B W; black, white, blue-254 gives B W B.
const std::vector<COLORREF> kSampleMask = {kWhite, kBlack, kWhite, kBlack, kWhite, kBlack};

TEST(ConvertToMask, MarksExactlyThePixelsOfTheColourInEveryStorage)
{
    const struct {
        std::string name;
        std::function<std::unique_ptr<TRasterBitmap>()> make;
    } cases[] = {
        {"device bitmap", [] { return MakeDevice(3, 2, Sample); }},
        {"24-bit in memory", [] { return MakeIndependent(3, 2, picture::rf24Bit, Sample); }},
        {"32-bit in memory, top-down", [] { return MakeIndependent(3, 2, picture::rf32Bit, Sample, true); }},
        {"8-bit in memory", [] { return MakeIndependent(3, 2, picture::rf8Bit, Sample); }},
        {"24-bit in a section", [] {
             auto bitmap = MakeIndependent(3, 2, picture::rf24Bit, Sample);
             bitmap->GetCanvas(); // pixels move into a section selected into the canvas
             return bitmap;
         }},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        auto bitmap = k.make();
        // Whatever the storage, the result is a 1-bit device image with no pixel pointer of its
        // own.
        bitmap->ConvertToMask(kWhite);

        EXPECT_EQ(bitmap->Width(), 3);
        EXPECT_EQ(bitmap->Height(), 2);
        EXPECT_EQ(bitmap->Kind(), picture::bkDevice);
        EXPECT_EQ(bitmap->Bits(), nullptr);
        const BITMAP mask = Describe(bitmap->Handle());
        EXPECT_EQ(mask.bmBitsPixel, 1);
        EXPECT_EQ(mask.bmWidth, 3);
        EXPECT_EQ(mask.bmHeight, 2);
        EXPECT_EQ(ReadAll(*bitmap), kSampleMask) << "1 (white) only where the pixel was exactly white";
    }
}

// The high bit marks the colour as a system colour index. The expected mask holds where the button
// face colour resolves to this 0xF0 grey, as only x = 0 ends white.
TEST(ConvertToMask, SystemColoursAreResolved)
{
    const COLORREF buttonFace = RGB(0xF0, 0xF0, 0xF0);
    auto bitmap = MakeDevice(2, 1, [&](int x, int) { return x == 0 ? buttonFace : kWhite; });
    bitmap->ConvertToMask(0x80000000u | platform::COLOR_BTNFACE);
    EXPECT_EQ(ReadAll(*bitmap), (std::vector<COLORREF>{kWhite, kBlack}));
}

TEST(ConvertToMask, ReleasesTheOldImageAndLeavesItsContextFree)
{
    auto bitmap = MakeDevice(2, 2, Pattern);
    const HBITMAP old = bitmap->Handle();
    ASSERT_TRUE(IsSelectedSomewhere(old)) << "WritePixel left it in the canvas";
    // Only the pixel at (1, 1) ends white, so the other three pixels of Pattern do not share its
    // colour.
    bitmap->ConvertToMask(Pattern(1, 1));
    // The old image is deleted, and the new mask is left selected into no context.
    EXPECT_FALSE(IsLiveBitmap(old));
    EXPECT_NE(bitmap->Handle(), old);
    EXPECT_FALSE(IsSelectedSomewhere(bitmap->Handle()));
    EXPECT_EQ(ReadAll(*bitmap), (std::vector<COLORREF>{kBlack, kBlack, kBlack, kWhite}));
}

// With no pixels, conversion leaves the handle null and keeps the kind: device stays device, and a
// default, independent bitmap stays independent.
TEST(ConvertToMask, EmptyBitmapStaysEmpty)
{
    auto bitmap = TRasterBitmap::CreateDeviceBitmap(0, 0);
    bitmap->ConvertToMask(kWhite);
    EXPECT_TRUE(bitmap->IsEmpty());
    EXPECT_FALSE(bitmap->Handle());
    EXPECT_EQ(bitmap->Kind(), picture::bkDevice);

    TRasterBitmap independent;
    independent.ConvertToMask(kWhite);
    EXPECT_FALSE(independent.Handle());
    EXPECT_EQ(independent.Kind(), picture::bkIndependent);
}

} // namespace
