// Where a TRasterBitmap keeps its pixels and how they move: creation, the
// header block and rows, handles made, handed out and adopted, copies, the
// colour table and clearing.

#include "raster_bitmap_helpers.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

namespace {

using namespace rbtest;
using namespace picture;
using platform::BITMAPINFO;

// The storage of a cleared bitmap: no handle, no header, no pixels.
void ExpectCleared(const TRasterBitmap& bitmap)
{
    // Each check is a soft EXPECT, so one call reports every part of the storage that is still set
    // instead of stopping at the first.
    EXPECT_TRUE(bitmap.IsEmpty());
    EXPECT_EQ(bitmap.Width(), 0);
    EXPECT_EQ(bitmap.Height(), 0);
    EXPECT_FALSE(bitmap.Handle());
    EXPECT_EQ(bitmap.Header(), nullptr);
    EXPECT_EQ(bitmap.Bits(), nullptr);
    EXPECT_FALSE(bitmap.BitsInSection());
}

// A device-dependent bitmap holds its pixels only behind a live handle. It keeps no header block
// and no row pointer of its own, and it reports rfDevice as its format.
void ExpectDevice(const TRasterBitmap& bitmap)
{
    EXPECT_EQ(bitmap.Kind(), bkDevice);
    EXPECT_TRUE(IsLiveBitmap(bitmap.Handle()));
    EXPECT_EQ(bitmap.Header(), nullptr);
    EXPECT_EQ(bitmap.Bits(), nullptr);
    EXPECT_FALSE(bitmap.BitsInSection());
    EXPECT_EQ(bitmap.GetPixelFormat(), rfDevice);
}

// In this state the header and rows live in the bitmap's own memory and no handle exists yet.
void ExpectInMemory(const TRasterBitmap& bitmap)
{
    EXPECT_EQ(bitmap.Kind(), bkIndependent);
    EXPECT_FALSE(bitmap.Handle());
    EXPECT_NE(bitmap.Header(), nullptr);
    EXPECT_NE(bitmap.Bits(), nullptr);
    EXPECT_FALSE(bitmap.BitsInSection());
}

// ASSERT here only returns from this helper when there is no live handle, because Describe on that
// handle would fail as well. The last check ties the row pointer to the section's bmBits, which
// shows the pixels live in the section itself.
void ExpectInSection(const TRasterBitmap& bitmap)
{
    EXPECT_EQ(bitmap.Kind(), bkIndependent);
    ASSERT_TRUE(IsLiveBitmap(bitmap.Handle()));
    EXPECT_NE(bitmap.Header(), nullptr);
    EXPECT_TRUE(bitmap.BitsInSection());
    EXPECT_EQ(bitmap.Bits(), Describe(bitmap.Handle()).bmBits);
}

// ---- format helpers and colours -------------------------------------------

TEST(RasterBitmapFormats, BitCountsAndFormatsMapBothWays)
{
    // The loop relies on the formats being numbered one after another from rfDevice to rfOther, so
    // counts[f] lines up with each format. The two 16s belong to 5-5-5 and 5-6-5, and rfDevice and
    // rfOther have no bit count.
    const int counts[] = {0, 1, 4, 8, 16, 16, 24, 32, 0};
    for (int f = rfDevice; f <= rfOther; ++f)
        EXPECT_EQ(BitCountOfFormat(static_cast<TRasterFormat>(f)), counts[f]) << "format " << f;

    // The reverse mapping is not one-to-one. 16 bits always gives 5-5-5, and any count without a
    // format gives rfOther, including zero, a negative count, 2, 15 and 48.
    const std::pair<int, TRasterFormat> back[] = {{1, rf1Bit},   {4, rf4Bit},   {8, rf8Bit},   {16, rf16Bit555},
                                                  {24, rf24Bit}, {32, rf32Bit}, {0, rfOther},  {2, rfOther},
                                                  {15, rfOther}, {48, rfOther}, {-8, rfOther}};
    for (auto [count, format] : back)
        EXPECT_EQ(FormatOfBitCount(count), format) << count << " bits";
}

// ---- creation --------------------------------------------------------------

TEST(RasterBitmapCreate, DeviceBitmapWithAZeroDimensionIsEmpty)
{
    // Either dimension being zero is enough to make the bitmap empty. Each size still returns an
    // object of device kind, just without a handle.
    const std::pair<int, int> sizes[] = {{0, 0}, {0, 5}, {5, 0}};
    for (auto [w, h] : sizes) {
        SCOPED_TRACE(testing::Message() << w << " x " << h);
        auto bitmap = TRasterBitmap::CreateDeviceBitmap(w, h);
        ASSERT_NE(bitmap, nullptr);
        ExpectCleared(*bitmap);
        EXPECT_EQ(bitmap->Kind(), bkDevice);
        // GetHandle on an empty device bitmap creates nothing, so both it and Handle stay null.
        EXPECT_FALSE(bitmap->GetHandle());
        EXPECT_FALSE(bitmap->Handle());
    }
}

TEST(RasterBitmapCreate, DeviceBitmapHasTheDisplayDepth)
{
    // DisplayDepth sets the display back to 32 bits at the end of each iteration, so one depth
    // cannot leak into the next iteration or into later tests.
    for (int depth : {32, 24, 16}) {
        SCOPED_TRACE(testing::Message() << depth << " bits");
        DisplayDepth display(depth);
        auto bitmap = TRasterBitmap::CreateDeviceBitmap(3, 2);
        ExpectDevice(*bitmap);
        EXPECT_EQ(bitmap->GetHandle(), bitmap->Handle());
        const BITMAP info = Describe(bitmap->Handle());
        EXPECT_EQ(info.bmWidth, 3);
        EXPECT_EQ(info.bmHeight, 2);
        // The handle's depth follows the display at creation time, not any stored format.
        EXPECT_EQ(info.bmBitsPixel, depth);
        EXPECT_EQ(bitmap->Width(), 3);
        EXPECT_EQ(bitmap->Height(), 2);
        // Without a header there are no rows to point into, so the row size is zero and ScanLine
        // gives null.
        EXPECT_EQ(bitmap->ScanLineSize(), 0);
        EXPECT_EQ(bitmap->ScanLine(0), nullptr);
        EXPECT_EQ(bitmap->PaletteEntryCount(), 0);
    }
}

TEST(RasterBitmapCreate, IndependentBitmapWithAZeroDimensionIsCleared)
{
    // Zero width with a nonzero height still gives a cleared bitmap, but the kind that was asked
    // for is kept.
    auto bitmap = TRasterBitmap::CreateIndependentBitmap(0, 4, rf24Bit);
    ExpectCleared(*bitmap);
    EXPECT_EQ(bitmap->Kind(), bkIndependent);
    EXPECT_FALSE(bitmap->GetHandle());
    EXPECT_EQ(bitmap->ScanLine(0), nullptr);
    EXPECT_EQ(bitmap->ScanLineSize(), 0);
}

// Each case holds the format asked for, the bit count and compression it should be stored with,
// the format reported back, and the palette entries expected.
struct HeaderCase {
    TRasterFormat format;
    int bitCount;
    std::uint32_t compression;
    TRasterFormat stored; // what GetPixelFormat and TargetFormat report
    int paletteEntries;
};

// Parameter values print as the numeric format, which keeps failure messages short.
void PrintTo(const HeaderCase& c, std::ostream* out) { *out << "format " << int{c.format}; }

class RasterBitmapHeader : public testing::TestWithParam<HeaderCase> {};

TEST_P(RasterBitmapHeader, IndependentBitmapGetsAZeroedHeaderAndZeroedPixels)
{
    const HeaderCase& c = GetParam();
    // At 5 pixels wide most bit counts need row padding, so the row-size checks below also
    // exercise the rounding. At 32 bits the row is exactly 20 bytes.
    auto bitmap = TRasterBitmap::CreateIndependentBitmap(5, 3, c.format);
    ExpectInMemory(*bitmap);
    EXPECT_EQ(bitmap->Width(), 5);
    EXPECT_EQ(bitmap->Height(), 3);
    EXPECT_EQ(bitmap->TargetFormat(), c.stored);
    EXPECT_EQ(bitmap->GetPixelFormat(), c.stored);
    EXPECT_EQ(bitmap->PaletteEntryCount(), c.paletteEntries);

    const BITMAPINFOHEADER& h = bitmap->Header()->bmiHeader;
    // 40 is the size of the plain BITMAPINFOHEADER.
    EXPECT_EQ(h.biSize, 40u);
    EXPECT_EQ(h.biWidth, 5);
    // A positive height means row 0 of the picture is stored last in memory.
    EXPECT_EQ(h.biHeight, 3) << "made bottom-up";
    EXPECT_EQ(h.biPlanes, 1);
    EXPECT_EQ(h.biBitCount, c.bitCount);
    EXPECT_EQ(h.biCompression, c.compression);
    // The image size stays zero. The pixel block size is derived from RowSizeOf instead, as the
    // checks at the end show.
    EXPECT_EQ(h.biSizeImage, 0u);
    EXPECT_EQ(h.biXPelsPerMeter, 0);
    EXPECT_EQ(h.biYPelsPerMeter, 0);
    EXPECT_EQ(h.biClrUsed, 0u);
    EXPECT_EQ(h.biClrImportant, 0u);

    // The colour table is zero but for the three masks of 5-6-5.
    std::uint32_t slots[256];
    // The colour array is read as 32-bit words so the 5-6-5 masks can be compared as numbers. 256
    // slots of 4 bytes cover the whole bmiColors array.
    std::memcpy(slots, bitmap->Header()->bmiColors, sizeof slots);
    const bool masks = c.compression == platform::BI_BITFIELDS;
    // These masks place red in bits 11-15, green in bits 5-10 and blue in bits 0-4.
    EXPECT_EQ(slots[0], masks ? 0xF800u : 0u);
    EXPECT_EQ(slots[1], masks ? 0x07E0u : 0u);
    EXPECT_EQ(slots[2], masks ? 0x001Fu : 0u);
    for (int i = 3; i < 256; ++i)
        ASSERT_EQ(slots[i], 0u) << "slot " << i;

    // For example, 5 pixels at 24 bits are 15 bytes, padded to 16, so the pixel block is 48 zero
    // bytes.
    const std::int32_t row = static_cast<std::int32_t>(RowSizeOf(5, c.bitCount));
    EXPECT_EQ(bitmap->ScanLineSize(), row);
    EXPECT_EQ(bitmap->BitsSize(), row * 3);
    EXPECT_EQ(BytesOf(*bitmap), std::vector<std::uint8_t>(static_cast<std::size_t>(row) * 3, 0));
}

// Compression 3 in these cases is BI_BITFIELDS. Instance names use the numeric format, because
// both PrintTo and the name generator print int values rather than enumerator names.
INSTANTIATE_TEST_SUITE_P(
    EveryFormat, RasterBitmapHeader,
    testing::Values(HeaderCase{rf1Bit, 1, 0, rf1Bit, 2}, HeaderCase{rf4Bit, 4, 0, rf4Bit, 16},
                    HeaderCase{rf8Bit, 8, 0, rf8Bit, 256}, HeaderCase{rf16Bit555, 16, 0, rf16Bit555, 0},
                    HeaderCase{rf16Bit565, 16, 3, rf16Bit565, 0}, HeaderCase{rf24Bit, 24, 0, rf24Bit, 0},
                    HeaderCase{rf32Bit, 32, 0, rf32Bit, 0},
                    // Formats without a bit count are laid out 5-6-5.
                    HeaderCase{rfDevice, 16, 3, rf16Bit565, 0}, HeaderCase{rfOther, 16, 3, rf16Bit565, 0}),
    [](const testing::TestParamInfo<HeaderCase>& p) { return "format" + std::to_string(p.param.format); });

TEST(RasterBitmapRows, RowSizesOfTheSmallCases)
{
    struct Case {
        int width;
        TRasterFormat format;
        std::int32_t row;
    };
    // Each row rounds up to a multiple of 4 bytes. 1 pixel at 24 bits is 3 bytes and becomes 4. 33
    // pixels at 1 bit are 5 bytes and become 8. 5 at 8 bits become 8. 3 at 4 bits are 2 bytes and
    // become 4. 3 at 16 bits are 6 bytes and become 8. 3 at 32 bits are exactly 12.
    const Case cases[] = {{1, rf24Bit, 4}, {33, rf1Bit, 8}, {5, rf8Bit, 8}, {3, rf4Bit, 4}, {3, rf16Bit565, 8}, {3, rf32Bit, 12}};
    for (const Case& c : cases) {
        auto bitmap = TRasterBitmap::CreateIndependentBitmap(c.width, 7, c.format);
        EXPECT_EQ(bitmap->ScanLineSize(), c.row) << c.width << " pixels of format " << int{c.format};
        EXPECT_EQ(bitmap->BitsSize(), c.row * 7);
    }
}

TEST(RasterBitmapRows, ScanLineCountsFromTheBottomOfABottomUpBitmap)
{
    auto bitmap = TRasterBitmap::CreateIndependentBitmap(3, 4, rf24Bit);
    const std::int32_t row = bitmap->ScanLineSize();
    // 3 pixels of 3 bytes is 9 bytes, padded to 12. With 4 rows, picture row 0 starts at offset 36
    // and row 3 at offset 0.
    ASSERT_EQ(row, 12);
    EXPECT_EQ(bitmap->ScanLine(0), bitmap->Bits() + 3 * row) << "row 0 is the last row in memory";
    EXPECT_EQ(bitmap->ScanLine(1), bitmap->Bits() + 2 * row);
    EXPECT_EQ(bitmap->ScanLine(3), bitmap->Bits());
}

TEST(RasterBitmapRows, ScanLineCountsFromTheTopOfATopDownBitmap)
{
    auto bitmap = TRasterBitmap::CreateIndependentBitmap(3, 4, rf24Bit);
    // Only the sign of the height changes. ScanLine follows the header as it stands at the call,
    // so this alone switches it to top-down addressing.
    bitmap->Header()->bmiHeader.biHeight = -4;
    const std::int32_t row = bitmap->ScanLineSize();
    EXPECT_EQ(bitmap->ScanLine(0), bitmap->Bits()) << "row 0 is the first row in memory";
    EXPECT_EQ(bitmap->ScanLine(3), bitmap->Bits() + 3 * row);
}

TEST(RasterBitmapRows, ScanLineFollowsTheSectionAfterGetHandle)
{
    auto bitmap = MakeIndependent(3, 2, rf24Bit, Pattern);
    ASSERT_TRUE(bitmap->GetHandle());
    // After GetHandle, Bits points into the section and ScanLine follows it. With 2 bottom-up
    // rows, row 1 sits at the start and row 0 one row in.
    EXPECT_EQ(bitmap->ScanLine(1), bitmap->Bits());
    EXPECT_EQ(bitmap->ScanLine(0), bitmap->Bits() + bitmap->ScanLineSize());
    // RawAt on a 24-bit row puts blue in the low byte, the same order SlotValueOf builds, so the
    // two values compare directly.
    EXPECT_EQ(RawAt(bitmap->Header()->bmiHeader, bitmap->ScanLine(0), 2), SlotValueOf(Pattern(2, 0)));
}

// ---- GetHandle ---------------------------------------------------------------

TEST(RasterBitmapHandle, GetHandleMovesMemoryPixelsIntoASection)
{
    auto bitmap = MakeIndependent(5, 3, rf24Bit, Pattern);
    // The bytes and the old pointer are saved to show the pixels are copied into new section
    // memory with the same content.
    const std::vector<std::uint8_t> before = BytesOf(*bitmap);
    const std::uint8_t* oldBits = bitmap->Bits();

    const HBITMAP handle = bitmap->GetHandle();
    ASSERT_TRUE(handle);
    EXPECT_EQ(bitmap->Handle(), handle);
    ExpectInSection(*bitmap);
    EXPECT_NE(bitmap->Bits(), oldBits);
    EXPECT_EQ(BytesOf(*bitmap), before);
    EXPECT_EQ(bitmap->BitsSize(), static_cast<std::int32_t>(before.size()));
    const BITMAP info = Describe(handle);
    EXPECT_EQ(info.bmWidth, 5);
    EXPECT_EQ(info.bmHeight, 3);
    EXPECT_EQ(info.bmBitsPixel, 24);
    // Diagnostic stays empty when the section is made; the failing case below fills it.
    EXPECT_TRUE(bitmap->Diagnostic().empty());

    EXPECT_EQ(bitmap->GetHandle(), handle) << "a second call makes no new section";
    // ReadPixel reads through the canvas, so this also checks that the section shows the painted
    // picture.
    EXPECT_EQ(ReadAll(*bitmap), PixelsOf(5, 3, Pattern));
}

TEST(RasterBitmapHandle, SectionKeepsATopDownRowOrder)
{
    // The negative height must carry over into the section; otherwise reading through the canvas
    // would give the rows in reverse.
    auto bitmap = MakeIndependent(2, 3, rf24Bit, Pattern, /*topDown=*/true);
    ASSERT_TRUE(bitmap->GetHandle());
    EXPECT_EQ(bitmap->Header()->bmiHeader.biHeight, -3);
    EXPECT_EQ(ReadAll(*bitmap), PixelsOf(2, 3, Pattern));
}

// The section of an 8-bit bitmap cannot be made once its header says RLE8.
std::unique_ptr<TRasterBitmap> BitmapWhoseSectionFails()
{
    // Blue comes first in each row, so the 8-bit table holds blue at slot 0 and red at slot 1.
    auto bitmap = MakeIndependent(4, 2, rf8Bit, [](int x, int) { return x % 2 ? RGB(255, 0, 0) : RGB(0, 0, 255); });
    // The rows still hold plain indices; only the header's compression field changes, and that is
    // enough for the section call to reject it.
    bitmap->Header()->bmiHeader.biCompression = platform::BI_RLE8;
    return bitmap;
}

std::string WithoutTrailingBlanks(std::string text)
{
    // Any character at or below a space counts as trailing blank, so a message ending in CR LF
    // compares equal to the trimmed diagnostic.
    while (!text.empty() && static_cast<unsigned char>(text.back()) <= ' ')
        text.pop_back();
    return text;
}

TEST(RasterBitmapHandle, FailedSectionIsReportedAndKeepsThePixels)
{
    auto bitmap = BitmapWhoseSectionFails();
    const std::vector<std::uint8_t> before = BytesOf(*bitmap);
    const std::uint8_t* bits = bitmap->Bits();

    // The code the raster layer gives for this header.
    const HDC screen = platform::GetDC(0);
    void* sectionBits = nullptr;
    // Clearing the last error first ensures the code read afterwards comes from this call and not
    // from an earlier failure.
    platform::SetLastError(0);
    const HBITMAP direct = platform::CreateDIBSection(screen, bitmap->Header(), platform::DIB_RGB_COLORS, &sectionBits);
    const std::uint32_t code = platform::GetLastError();
    platform::ReleaseDC(0, screen);
    // These ASSERTs stop the test if the raster layer accepts the header, since every check below
    // depends on the failure.
    ASSERT_FALSE(direct);
    ASSERT_NE(code, 0u);

    EXPECT_FALSE(bitmap->GetHandle());
    // The expected text is built from the same code and its system message, so the test does not
    // depend on the wording of any one message.
    EXPECT_EQ(bitmap->Diagnostic(), "Can not create DIB section, error: " + std::to_string(code) + ", " +
                                        WithoutTrailingBlanks(platform::FormatSystemMessage(code)));
    ASSERT_FALSE(bitmap->Diagnostic().empty());
    // A visible last character confirms the message's trailing blanks were cut.
    EXPECT_GT(static_cast<unsigned char>(bitmap->Diagnostic().back()), ' ');
    ExpectInMemory(*bitmap);
    // The failure leaves the memory block in place, with the same pointer and the same bytes.
    EXPECT_EQ(bitmap->Bits(), bits);
    EXPECT_EQ(BytesOf(*bitmap), before);
}

TEST(RasterBitmapHandle, WithoutASectionNothingIsDrawnOrHandedOut)
{
    auto bitmap = BitmapWhoseSectionFails();
    const std::vector<std::uint8_t> before = BytesOf(*bitmap);
    // The surface starts filled with kSentinel, so any pixel that Draw or StretchDraw touched
    // would show a different colour.
    Surface surface(6, 4);

    bitmap->Draw(surface.Dc(), 1, 1);
    bitmap->StretchDraw(surface.Dc(), {0, 0, 6, 4});
    EXPECT_EQ(surface.Pixels(), std::vector<COLORREF>(24, kSentinel));
    // Without a section there is nothing to select into a canvas and nothing to hand out, so both
    // calls give null.
    EXPECT_EQ(bitmap->GetCanvas(), nullptr);
    EXPECT_FALSE(bitmap->DetachHandle());
    ExpectInMemory(*bitmap);
    EXPECT_EQ(BytesOf(*bitmap), before);
}

// ---- DetachHandle, ReleaseDeviceResources, Clear ----------------------------

TEST(RasterBitmapDetach, HandsTheSectionToTheCallerAndKeepsACopy)
{
    auto bitmap = MakeIndependent(3, 2, rf24Bit, Pattern);
    const std::vector<std::uint8_t> before = BytesOf(*bitmap);

    // Called without GetHandle first, DetachHandle makes a section and hands it over, while the
    // bitmap keeps its own pixels in memory.
    const HBITMAP handle = bitmap->DetachHandle();
    ASSERT_TRUE(IsLiveBitmap(handle));
    ExpectInMemory(*bitmap);
    const BITMAP info = Describe(handle);
    // The bitmap's rows are a separate buffer from the section's bmBits and hold the same bytes.
    EXPECT_NE(bitmap->Bits(), info.bmBits) << "the copy is the bitmap's own";
    EXPECT_EQ(BytesOf(*bitmap), before);
    ASSERT_NE(info.bmBits, nullptr);
    EXPECT_EQ(std::memcmp(info.bmBits, before.data(), before.size()), 0);

    // The handle must outlive the bitmap. The test deletes it itself, and DeleteObject succeeding
    // shows it had not already been freed.
    bitmap.reset();
    EXPECT_TRUE(IsLiveBitmap(handle)) << "the caller owns the handle now";
    EXPECT_TRUE(platform::DeleteObject(handle));
}

TEST(RasterBitmapDetach, DetachAfterGetHandleGivesThatHandle)
{
    auto bitmap = MakeIndependent(3, 2, rf24Bit, Pattern);
    const HBITMAP section = bitmap->GetHandle();
    const HBITMAP detached = bitmap->DetachHandle();
    // Detaching right after GetHandle returns that same section instead of making another one.
    EXPECT_EQ(detached, section);
    ExpectInMemory(*bitmap);
    EXPECT_EQ(ColoursInMemory(*bitmap), PixelsOf(3, 2, Pattern));
    // The bitmap makes a new section when asked again and keeps its hands off the old one.
    const HBITMAP again = bitmap->GetHandle();
    EXPECT_TRUE(again);
    EXPECT_NE(again, detached);
    // Resetting first shows the destructor deletes only the new section, so the test can still
    // delete the detached one.
    bitmap.reset();
    EXPECT_TRUE(platform::DeleteObject(detached));
}

TEST(RasterBitmapDetach, DeviceBitmapIsConvertedFirst)
{
    // Pattern16's colours are held exactly in 5-6-5, the format the converted bitmap reports, so
    // the colour comparison can be exact.
    auto bitmap = MakeDevice(3, 2, Pattern16);
    const HBITMAP device = bitmap->Handle();

    const HBITMAP handle = bitmap->DetachHandle();
    ASSERT_TRUE(IsLiveBitmap(handle));
    EXPECT_NE(handle, device);
    // Conversion deletes the device-dependent handle, so it is no longer live.
    EXPECT_FALSE(IsLiveBitmap(device)) << "the device-dependent bitmap was replaced";
    ExpectInMemory(*bitmap);
    EXPECT_EQ(bitmap->GetPixelFormat(), rf16Bit565);
    EXPECT_EQ(ColoursInMemory(*bitmap), PixelsOf(3, 2, Pattern16));
    EXPECT_TRUE(platform::DeleteObject(handle));
}

TEST(RasterBitmapDetach, EmptyBitmapHasNothingToHand)
{
    TRasterBitmap bitmap;
    EXPECT_FALSE(bitmap.DetachHandle());
    ExpectCleared(bitmap);
}

TEST(RasterBitmapRelease, SectionGoesBackToMemory)
{
    auto bitmap = MakeIndependent(3, 2, rf24Bit, Pattern);
    // GetCanvas makes both the section and a canvas context. Both handles are saved to check
    // afterwards that they were deleted.
    ASSERT_NE(bitmap->GetCanvas(), nullptr);
    const HBITMAP section = bitmap->Handle();
    const HDC canvasDc = bitmap->GetCanvas()->Handle();

    bitmap->ReleaseDeviceResources();
    ExpectInMemory(*bitmap);
    EXPECT_EQ(bitmap->GetPixelFormat(), rf24Bit);
    EXPECT_FALSE(IsLiveBitmap(section)) << "the section is deleted";
    // DeleteDC failing on the saved context shows the bitmap already deleted it.
    EXPECT_FALSE(platform::DeleteDC(canvasDc)) << "the canvas context is deleted";
    EXPECT_EQ(ColoursInMemory(*bitmap), PixelsOf(3, 2, Pattern));

    // A new canvas is made on demand.
    EXPECT_EQ(ReadAll(*bitmap), PixelsOf(3, 2, Pattern));
}

TEST(RasterBitmapRelease, DeviceBitmapEndsInMemory)
{
    auto bitmap = MakeDevice(2, 2, Pattern16);
    const HBITMAP device = bitmap->Handle();
    bitmap->ReleaseDeviceResources();
    ExpectInMemory(*bitmap);
    EXPECT_FALSE(IsLiveBitmap(device));
    // The converted pixels are read straight from memory through ColourAt, which widens 16-bit
    // channels; with Pattern16 that widening is exact.
    EXPECT_EQ(ColoursInMemory(*bitmap), PixelsOf(2, 2, Pattern16));
}

TEST(RasterBitmapRelease, MemoryBitmapAndEmptyBitmapStayAsTheyAre)
{
    auto bitmap = MakeIndependent(3, 2, rf24Bit, Pattern);
    const std::uint8_t* bits = bitmap->Bits();
    bitmap->ReleaseDeviceResources();
    ExpectInMemory(*bitmap);
    // With nothing to release, the row buffer pointer stays the same, so no copy was made.
    EXPECT_EQ(bitmap->Bits(), bits);

    TRasterBitmap empty;
    empty.ReleaseDeviceResources();
    ExpectCleared(empty);
}

TEST(RasterBitmapClear, ReleasesEveryStateButKeepsKindAndTargetFormat)
{
    struct Case {
        const char* name;
        std::function<std::unique_ptr<TRasterBitmap>()> make;
        TBitmapKind kind;
        TRasterFormat target;
    };
    // The four starting states cover each place the pixels can be: behind a device handle, in
    // memory, in a section, and in a section also selected into a canvas.
    const Case cases[] = {
        {"device", [] { return MakeDevice(2, 2, Pattern); }, bkDevice, rfDevice},
        {"memory", [] { return MakeIndependent(2, 2, rf8Bit, Pattern); }, bkIndependent, rf8Bit},
        {"section",
         [] {
             auto b = MakeIndependent(2, 2, rf24Bit, Pattern);
             b->GetHandle();
             return b;
         },
         bkIndependent, rf24Bit},
        {"section with canvas",
         [] {
             auto b = MakeIndependent(2, 2, rf24Bit, Pattern);
             b->GetCanvas();
             return b;
         },
         bkIndependent, rf24Bit},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto bitmap = c.make();
        // Handle is null in the memory case, so the liveness check below runs only for the states
        // that had a handle.
        const HBITMAP handle = bitmap->Handle();
        bitmap->Clear();
        ExpectCleared(*bitmap);
        EXPECT_EQ(bitmap->ScanLineSize(), 0);
        // Clear empties the storage but keeps the kind and the format the next pixels should take.
        EXPECT_EQ(bitmap->Kind(), c.kind);
        EXPECT_EQ(bitmap->TargetFormat(), c.target);
        if (handle) {
            EXPECT_FALSE(IsLiveBitmap(handle)) << "Clear deletes the handle";
        }
        // With no pixels, GetCanvas makes nothing.
        EXPECT_EQ(bitmap->GetCanvas(), nullptr);
    }
}

TEST(RasterBitmapClear, DestructionDeletesTheHandle)
{
    auto bitmap = MakeIndependent(2, 2, rf24Bit, Pattern);
    // The handle is still selected into the canvas when the bitmap is destroyed, and it must be
    // gone afterwards all the same.
    ASSERT_NE(bitmap->GetCanvas(), nullptr);
    const HBITMAP handle = bitmap->Handle();
    bitmap.reset();
    EXPECT_FALSE(IsLiveBitmap(handle));
}

// ---- Assign -------------------------------------------------------------------

TEST(RasterBitmapAssign, NullOrEmptySourceEmptiesTheTarget)
{
    auto withWidthZero = MakeIndependent(2, 2, rf24Bit, Pattern);
    // SetWidth(0) on a filled bitmap gives a source that exists but holds no pixels.
    withWidthZero->SetWidth(0);
    TRasterBitmap defaulted;
    auto emptyDevice = TRasterBitmap::CreateDeviceBitmap(0, 0);
    const TRasterBitmap* sources[] = {nullptr, &defaulted, emptyDevice.get(), withWidthZero.get()};

    for (const TRasterBitmap* source : sources) {
        auto target = MakeIndependent(3, 3, rf24Bit, Pattern);
        ASSERT_TRUE(target->GetHandle());
        const HBITMAP old = target->Handle();
        // Assign returns false for each of these sources and still clears the target, deleting its
        // section.
        EXPECT_FALSE(target->Assign(source));
        ExpectCleared(*target);
        EXPECT_FALSE(IsLiveBitmap(old));
    }
}

TEST(RasterBitmapAssign, DeviceSourceGivesAnOwnDeviceCopy)
{
    auto source = MakeDevice(3, 2, Pattern);
    auto target = MakeIndependent(4, 4, rf8Bit, Pattern);

    EXPECT_TRUE(target->Assign(source.get()));
    ExpectDevice(*target);
    // The target gets its own handle rather than sharing the source's.
    EXPECT_NE(target->Handle(), source->Handle());
    EXPECT_EQ(target->Width(), 3);
    EXPECT_EQ(target->Height(), 2);
    EXPECT_EQ(target->TargetFormat(), rf8Bit) << "the target format is not copied";
    const BITMAP info = Describe(target->Handle());
    EXPECT_EQ(info.bmWidth, 3);
    EXPECT_EQ(info.bmHeight, 2);
    EXPECT_EQ(ReadAll(*target), PixelsOf(3, 2, Pattern));

    // Writing on the copy and then reading the source checks that the two handles hold separate
    // pixels.
    target->WritePixel(0, 0, RGB(1, 2, 3));
    EXPECT_EQ(source->ReadPixel(0, 0), Pattern(0, 0)) << "the copy does not share pixels";
}

TEST(RasterBitmapAssign, IndependentSourceInASectionGivesAMemoryCopy)
{
    // A top-down 8-bit source puts a negative height and a filled colour table into the header
    // being copied.
    auto source = MakeIndependent(3, 2, rf8Bit, Pattern, /*topDown=*/true);
    ASSERT_TRUE(source->GetHandle());
    TRasterBitmap target;

    EXPECT_TRUE(target.Assign(source.get()));
    ExpectInMemory(target);
    EXPECT_EQ(target.Width(), 3);
    EXPECT_EQ(target.Height(), 2);
    EXPECT_NE(target.Header(), source->Header());
    EXPECT_EQ(std::memcmp(target.Header(), source->Header(), sizeof(BITMAPINFO)), 0) << "all 1064 header bytes";
    EXPECT_NE(target.Bits(), source->Bits());
    EXPECT_EQ(target.BitsSize(), source->BitsSize());
    EXPECT_EQ(BytesOf(target), BytesOf(*source));
    EXPECT_EQ(target.TargetFormat(), rfDevice) << "the target format is not copied";
    // Copying leaves the source in its own section.
    ExpectInSection(*source);

    // Flipping one bit of the copy's first row must make the two byte images differ.
    target.ScanLine(0)[0] ^= 1;
    EXPECT_NE(BytesOf(target), BytesOf(*source)) << "the copy does not share pixels";
}

TEST(RasterBitmapAssign, CopyOfAnIndependentSourceIsLaidOutAgainInItsOwnTargetFormat)
{
    auto source = MakeIndependent(3, 2, rf24Bit, Pattern16);
    auto target = TRasterBitmap::CreateIndependentBitmap(1, 1, rf32Bit);
    ASSERT_TRUE(target->Assign(source.get()));
    // Assign keeps the source's 24-bit layout as it is. Only SetWidth, which lays the rows out
    // again, brings in the target's own format, rf32Bit.
    EXPECT_EQ(target->GetPixelFormat(), rf24Bit);
    target->SetWidth(2);
    EXPECT_EQ(target->GetPixelFormat(), rf32Bit);
    // The first two columns of Pattern16 must survive both the narrowing and the move from 24 to
    // 32 bits.
    EXPECT_EQ(ColoursInMemory(*target), PixelsOf(2, 2, Pattern16));
}

// A copy shares its source's pixels until one of them writes: whichever side
// writes, by whichever path, the other keeps its picture. The large size puts
// the pixels in a block of their own mapping.
TEST(RasterBitmapAssign, CopyAndSourceKeepTheirPixelsWhicheverWrites)
{
    struct Writer {
        const char* name;
        bool onCopy;
        std::function<void(TRasterBitmap&)> write;
    };
    // The first two writers change a byte through a raw pointer with no method call afterwards;
    // the other two go through WritePixel and the canvas.
    const auto flipFirstByte = [](TRasterBitmap& b) { b.ScanLine(0)[0] ^= 0xFF; };
    const auto flipBitsByte = [](TRasterBitmap& b) { b.Bits()[0] ^= 0xFF; };
    const auto writePixel = [](TRasterBitmap& b) { b.WritePixel(1, 1, RGB(1, 2, 3)); };
    const auto fillCanvas = [](TRasterBitmap& b) {
        const platform::RECT all{0, 0, b.Width(), b.Height()};
        const platform::HBRUSH brush = platform::CreateSolidBrush(RGB(9, 8, 7));
        platform::FillRect(b.GetCanvas()->Handle(), &all, brush);
        platform::DeleteObject(brush);
    };
    const Writer writers[] = {
        {"ScanLine of the copy", true, flipFirstByte},   {"ScanLine of the source", false, flipFirstByte},
        {"Bits of the copy", true, flipBitsByte},        {"Bits of the source", false, flipBitsByte},
        {"WritePixel on the copy", true, writePixel},    {"WritePixel on the source", false, writePixel},
        {"drawing on the copy's canvas", true, fillCanvas},
    };
    // At 600 x 600, each 24-bit row is 1800 bytes, already a multiple of 4, for 1,080,000 bytes of
    // pixels in all.
    for (const auto& [width, height] : {std::pair{3, 2}, std::pair{600, 600}}) {
        for (const Writer& w : writers) {
            SCOPED_TRACE(testing::Message() << w.name << ", " << width << " x " << height);
            auto source = MakeIndependent(width, height, rf24Bit, Pattern);
            TRasterBitmap copy;
            ASSERT_TRUE(copy.Assign(source.get()));
            TRasterBitmap& writer = w.onCopy ? copy : *source;
            const TRasterBitmap& other = w.onCopy ? *source : copy;
            // The other side's bytes are taken after Assign and before the write, so a buffer
            // shared with the writer would show as a difference.
            const std::vector<std::uint8_t> picture = BytesOf(other);

            w.write(writer);
            EXPECT_EQ(BytesOf(other), picture);
            // The writer must really change its own pixels, so a write that went nowhere cannot
            // pass.
            EXPECT_NE(BytesOf(writer), picture);
        }
    }
}

TEST(RasterBitmapAssign, BitmapAssignedToItselfEndsEmpty)
{
    // Assign clears the target first, which leaves a source that is the target itself empty.
    auto bitmap = MakeIndependent(3, 2, rf24Bit, Pattern);
    // Making the section first shows that self-assignment also deletes the handle.
    ASSERT_TRUE(bitmap->GetHandle());
    const HBITMAP old = bitmap->Handle();
    EXPECT_FALSE(bitmap->Assign(bitmap.get()));
    ExpectCleared(*bitmap);
    EXPECT_FALSE(IsLiveBitmap(old));
}

// ---- AdoptHandle ---------------------------------------------------------------

TEST(RasterBitmapAdopt, ZeroOrUnknownHandleLeavesTheBitmapEmpty)
{
    const HDC screen = platform::GetDC(0);
    // A handle that is created and then deleted once named a bitmap but is no longer live.
    const HBITMAP deleted = platform::CreateCompatibleBitmap(screen, 2, 2);
    platform::ReleaseDC(0, screen);
    ASSERT_TRUE(platform::DeleteObject(deleted));

    // Both the zero handle and the stale one must leave the bitmap cleared with its previous
    // handle freed.
    for (HBITMAP handle : {HBITMAP{}, deleted}) {
        auto bitmap = MakeDevice(2, 2, Pattern);
        const HBITMAP old = bitmap->Handle();
        bitmap->AdoptHandle(handle);
        ExpectCleared(*bitmap);
        EXPECT_FALSE(IsLiveBitmap(old)) << "the previous handle is released";
    }
}

TEST(RasterBitmapAdopt, HandleThatIsNoBitmapStaysWithTheCaller)
{
    const platform::HBRUSH brush = platform::CreateSolidBrush(RGB(1, 2, 3));
    TRasterBitmap bitmap;
    HBITMAP notABitmap;
    // Only the id is copied into an HBITMAP, so AdoptHandle receives a live object of the wrong
    // type.
    notABitmap.id = brush.id;
    bitmap.AdoptHandle(notABitmap);
    ExpectCleared(bitmap);
    EXPECT_TRUE(platform::DeleteObject(brush)) << "the brush was neither taken nor deleted";
}

TEST(RasterBitmapAdopt, TakesASectionAsADeviceBitmapAndOwnsIt)
{
    auto maker = MakeIndependent(3, 2, rf24Bit, Pattern);
    // DetachHandle yields a section the test owns, which it then hands to a second bitmap.
    const HBITMAP section = maker->DetachHandle();
    ASSERT_TRUE(section);

    auto bitmap = MakeIndependent(5, 5, rf8Bit, Pattern);
    // The target was a 5 x 5 memory bitmap in another format; adopting replaces all of it.
    bitmap->AdoptHandle(section);
    EXPECT_EQ(bitmap->Handle(), section);
    // An adopted section is treated as a device bitmap, with no header or row pointer kept, even
    // though the handle has bits of its own.
    ExpectDevice(*bitmap);
    EXPECT_EQ(bitmap->Width(), 3);
    EXPECT_EQ(bitmap->Height(), 2);
    EXPECT_EQ(bitmap->GetHandle(), section);
    EXPECT_EQ(ReadAll(*bitmap), PixelsOf(3, 2, Pattern));

    bitmap.reset();
    EXPECT_FALSE(IsLiveBitmap(section)) << "the adopted handle is deleted with the bitmap";
}

TEST(RasterBitmapAdopt, TakesACompatibleBitmap)
{
    const HDC screen = platform::GetDC(0);
    const HBITMAP handle = platform::CreateCompatibleBitmap(screen, 4, 3);
    platform::ReleaseDC(0, screen);

    TRasterBitmap bitmap;
    bitmap.AdoptHandle(handle);
    ExpectDevice(bitmap);
    // The bounds come from the adopted handle's size.
    EXPECT_EQ(bitmap.BoundsRect(), (platform::RECT{0, 0, 4, 3}));
    // Writing the far corner, 3, 2, checks that the whole 4 x 3 area is usable.
    bitmap.WritePixel(3, 2, RGB(200, 100, 50));
    EXPECT_EQ(bitmap.ReadPixel(3, 2), RGB(200, 100, 50));
}

// ---- colour table ----------------------------------------------------------------

TEST(RasterBitmapPalette, EntryCountFollowsTheFormat)
{
    // Indexed formats have 2 to the power of their bit count entries; formats above 8 bits have
    // none.
    const std::pair<TRasterFormat, int> cases[] = {{rf1Bit, 2},     {rf4Bit, 16},     {rf8Bit, 256},    {rf16Bit555, 0},
                                                   {rf16Bit565, 0}, {rf24Bit, 0},     {rf32Bit, 0}};
    for (auto [format, count] : cases)
        EXPECT_EQ(TRasterBitmap::CreateIndependentBitmap(2, 2, format)->PaletteEntryCount(), count) << int{format};

    EXPECT_EQ(TRasterBitmap::CreateDeviceBitmap(2, 2)->PaletteEntryCount(), 0);
    EXPECT_EQ(TRasterBitmap::CreateIndependentBitmap(0, 2, rf8Bit)->PaletteEntryCount(), 0);
    auto narrowed = TRasterBitmap::CreateIndependentBitmap(2, 2, rf8Bit);
    // A bitmap narrowed to zero width counts as empty even though its header is 8-bit.
    narrowed->SetWidth(0);
    EXPECT_EQ(narrowed->PaletteEntryCount(), 0) << "an empty bitmap has no entries";
}

TEST(RasterBitmapPalette, SlotTakesTheValueLowByteFirst)
{
    auto bitmap = TRasterBitmap::CreateIndependentBitmap(2, 2, rf8Bit);
    // The value's low byte goes to blue, its next byte to green and its third to red. So
    // 0x00FF0000 is pure red, and 0x00123456 gives blue 0x56, green 0x34 and red 0x12.
    bitmap->SetPaletteEntry(7, 0x00FF0000);
    EXPECT_EQ(bitmap->Header()->bmiColors[7], (RGBQUAD{0x00, 0x00, 0xFF, 0x00})) << "pure red";
    bitmap->SetPaletteEntry(8, 0x00123456);
    EXPECT_EQ(bitmap->Header()->bmiColors[8], (RGBQUAD{0x56, 0x34, 0x12, 0x00}));
    // A value with the top bit set is not stored byte by byte: the slot gets the resolved colour
    // shown, and the reserved byte stays zero.
    bitmap->SetPaletteEntry(255, 0x8000000F);
    EXPECT_EQ(bitmap->Header()->bmiColors[255], (RGBQUAD{0xF0, 0xF0, 0xF0, 0x00})) << "system colour resolved";
    EXPECT_EQ(bitmap->Header()->bmiColors[6], (RGBQUAD{0, 0, 0, 0})) << "neighbours untouched";
    EXPECT_EQ(bitmap->Header()->bmiColors[9], (RGBQUAD{0, 0, 0, 0}));
}

TEST(RasterBitmapPalette, DeviceOrEmptyBitmapIgnoresTheEntry)
{
    auto device = MakeDevice(2, 2, Pattern);
    const HBITMAP handle = device->Handle();
    // A device bitmap has no colour table, so the call changes neither its handle nor any pixel.
    device->SetPaletteEntry(0, 0x00FF0000);
    ExpectDevice(*device);
    EXPECT_EQ(device->Handle(), handle);
    EXPECT_EQ(ReadAll(*device), PixelsOf(2, 2, Pattern));

    TRasterBitmap empty;
    empty.SetPaletteEntry(0, 0x00FF0000);
    ExpectCleared(empty);
}

TEST(RasterBitmapPalette, EntryOfASectionBitmapReachesTheNextSection)
{
    // Pixel 1, 0 uses slot 1.
    auto bitmap = MakeIndependent(2, 1, rf4Bit, [](int x, int) { return x ? RGB(0, 0, 255) : RGB(0, 255, 0); });
    // ReadPixel makes the section and the canvas here, so there is a live handle to watch.
    ASSERT_EQ(bitmap->ReadPixel(1, 0), RGB(0, 0, 255));
    const HBITMAP section = bitmap->Handle();

    // Changing an entry deletes the section built from the old table and puts the bitmap back in
    // memory.
    bitmap->SetPaletteEntry(1, 0x00FF0000);
    ExpectInMemory(*bitmap);
    EXPECT_FALSE(IsLiveBitmap(section));
    EXPECT_EQ(bitmap->Header()->bmiColors[1], (RGBQUAD{0x00, 0x00, 0xFF, 0x00}));

    ASSERT_TRUE(bitmap->GetHandle());
    // The next section is built from the new table, so slot 1 now shows red while slot 0 keeps
    // green.
    EXPECT_EQ(bitmap->ReadPixel(1, 0), RGB(255, 0, 0));
    EXPECT_EQ(bitmap->ReadPixel(0, 0), RGB(0, 255, 0));
}

TEST(RasterBitmapBounds, BoundsRectIsTheSize)
{
    auto bitmap = TRasterBitmap::CreateIndependentBitmap(7, 3, rf24Bit);
    EXPECT_EQ(bitmap->BoundsRect(), (platform::RECT{0, 0, 7, 3}));
    bitmap->SetWidth(0);
    // The bounds follow Width and Height even after SetWidth(0), so the height of 3 stays.
    EXPECT_EQ(bitmap->BoundsRect(), (platform::RECT{0, 0, 0, 3}));
    EXPECT_EQ(TRasterBitmap().BoundsRect(), (platform::RECT{0, 0, 0, 0}));
}

} // namespace
