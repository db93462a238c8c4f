// Changing the size, kind and pixel format of a TRasterBitmap: the pixels are
// laid out again and the picture keeps its top-left corner.

#include "raster_bitmap_helpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <string>

namespace {

using namespace rbtest;
using namespace picture;

using Maker = std::function<std::unique_ptr<TRasterBitmap>()>;

// A bitmap to convert. It holds a name for the trace, a maker that builds a fresh copy for each
// case, and the colour function it was filled with, which the converted bitmap must still show.
struct Source {
    std::string name;
    Maker make;
    ColourFn colour;
};

// memory24 sources hold bottom-up rows in plain memory. topDown24 sources hold the same picture
// with the top row stored first.
Source Memory24(int w, int h, const ColourFn& colour = Pattern)
{
    return {"memory24", [=] { return MakeIndependent(w, h, rf24Bit, colour); }, colour};
}
Source TopDown24(int w, int h)
{
    return {"topDown24", [=] { return MakeIndependent(w, h, rf24Bit, Pattern, true); }, Pattern};
}
// The name takes the bit count, so rf8Bit gives section8. Calling GetHandle moves the rows into a
// section before the test receives the bitmap.
Source Section(int w, int h, TRasterFormat format, const ColourFn& colour = Pattern)
{
    return {"section" + std::to_string(BitCountOfFormat(format)), [=] {
                auto b = MakeIndependent(w, h, format, colour);
                EXPECT_TRUE(b->GetHandle());
                return b;
            },
            colour};
}
Source Device(int w, int h, const ColourFn& colour = Pattern)
{
    return {"device", [=] { return MakeDevice(w, h, colour); }, colour};
}

// ---- SetHeight ----------------------------------------------------------------

TEST(RasterBitmapSetHeight, LeavesADeviceBitmapWithThePictureAtTheTopAndBlackBelow)
{
    // Every source ends up as a device bitmap, whatever its kind. Height 4 keeps rows 0 and 1 and
    // makes rows 2 and 3 black; height 1 keeps row 0 only.
    const Source sources[] = {Memory24(3, 2), TopDown24(3, 2), Section(3, 2, rf8Bit), Device(3, 2)};
    for (const Source& s : sources) {
        for (int newHeight : {4, 1}) {
            SCOPED_TRACE(s.name + " to height " + std::to_string(newHeight));
            auto bitmap = s.make();
            const HBITMAP old = bitmap->Handle();
            bitmap->SetHeight(newHeight);
            EXPECT_EQ(bitmap->Kind(), bkDevice);
            EXPECT_EQ(bitmap->GetPixelFormat(), rfDevice);
            // A device bitmap has no header and no rows, and its row size is 0. All four accessors
            // must show that.
            EXPECT_EQ(bitmap->Header(), nullptr);
            EXPECT_EQ(bitmap->Bits(), nullptr);
            EXPECT_EQ(bitmap->ScanLine(0), nullptr);
            EXPECT_EQ(bitmap->ScanLineSize(), 0);
            // Memory sources start without a handle, so only the other sources can check that
            // their old bitmap was deleted.
            if (old) {
                EXPECT_FALSE(IsLiveBitmap(old));
            }
            // The new size is checked on the GDI bitmap itself, not only through Height.
            const BITMAP info = Describe(bitmap->Handle());
            EXPECT_EQ(info.bmWidth, 3);
            EXPECT_EQ(info.bmHeight, newHeight);
            EXPECT_EQ(bitmap->Height(), newHeight);
            EXPECT_EQ(ReadAll(*bitmap), PixelsOf(3, newHeight, [&](int x, int y) {
                          return y < 2 ? s.colour(x, y) : RGB(0, 0, 0);
                      }));
        }
    }
}

// ---- SetWidth -------------------------------------------------------------------

TEST(RasterBitmapSetWidth, WidthZeroKeepsTheStorageAndTheOldWidthBringsThePictureBack)
{
    // Width 0 only hides the picture: the header, the rows and the handle all stay, and the handle
    // stays live.
    const Source sources[] = {Memory24(3, 2), Section(3, 2, rf24Bit), TopDown24(3, 2), Device(3, 2)};
    for (const Source& s : sources) {
        SCOPED_TRACE(s.name);
        auto bitmap = s.make();
        const auto* header = bitmap->Header();
        const std::uint8_t* bits = bitmap->Bits();
        const HBITMAP handle = bitmap->Handle();
        const TBitmapKind kind = bitmap->Kind();

        bitmap->SetWidth(0);
        EXPECT_TRUE(bitmap->IsEmpty());
        EXPECT_EQ(bitmap->Header(), header);
        EXPECT_EQ(bitmap->Bits(), bits);
        EXPECT_EQ(bitmap->Handle(), handle);
        if (handle) {
            EXPECT_TRUE(IsLiveBitmap(handle));
        }

        // Restoring width 3 lays the picture out again. An independent bitmap comes back in plain
        // memory, at 24 bits and bottom-up, even when it started top-down or in a section.
        bitmap->SetWidth(3);
        EXPECT_FALSE(bitmap->IsEmpty());
        EXPECT_EQ(bitmap->Kind(), kind);
        if (kind == bkIndependent) {
            EXPECT_FALSE(bitmap->Handle());
            EXPECT_FALSE(bitmap->BitsInSection());
            EXPECT_EQ(bitmap->GetPixelFormat(), rf24Bit);
            EXPECT_EQ(bitmap->Header()->bmiHeader.biHeight, 2) << "laid out bottom-up again";
            EXPECT_EQ(ColoursInMemory(*bitmap), PixelsOf(3, 2, s.colour));
        }
        // The section's handle, kept through width 0, is freed by the new layout.
        if (handle) {
            EXPECT_FALSE(IsLiveBitmap(handle));
        }
        EXPECT_EQ(ReadAll(*bitmap), PixelsOf(3, 2, s.colour));
    }
}

// Narrowing from 4 to 2 and widening from 4 to 6 both keep the kind and the pixel format. kept is
// 2 and 4 respectively, so only columns present in both the old and new picture are compared, and
// the new columns 4 and 5 go unchecked.
TEST(RasterBitmapSetWidth, KeepsTheKindAndTheOverlappingColumns)
{
    const Source sources[] = {Memory24(4, 2), Section(4, 2, rf24Bit), Section(4, 2, rf32Bit), Device(4, 2)};
    for (const Source& s : sources) {
        for (int newWidth : {2, 6}) {
            SCOPED_TRACE(s.name + " to width " + std::to_string(newWidth));
            auto bitmap = s.make();
            const TBitmapKind kind = bitmap->Kind();
            const TRasterFormat format = bitmap->GetPixelFormat();
            const HBITMAP old = bitmap->Handle();
            bitmap->SetWidth(newWidth);
            EXPECT_EQ(bitmap->Width(), newWidth);
            EXPECT_EQ(bitmap->Height(), 2);
            EXPECT_EQ(bitmap->Kind(), kind);
            EXPECT_EQ(bitmap->GetPixelFormat(), format);
            if (old) {
                EXPECT_FALSE(IsLiveBitmap(old));
            }
            const int kept = std::min(newWidth, 4);
            if (kind == bkIndependent) {
                EXPECT_FALSE(bitmap->Handle());
                EXPECT_FALSE(bitmap->BitsInSection());
                EXPECT_EQ(bitmap->Header()->bmiHeader.biWidth, newWidth);
                // The row size follows the new width and the old format's bit count, and the rows
                // hold exactly two such lines.
                EXPECT_EQ(bitmap->ScanLineSize(), RowSizeOf(newWidth, BitCountOfFormat(format)));
                EXPECT_EQ(bitmap->BitsSize(), bitmap->ScanLineSize() * 2);
                for (int y = 0; y < 2; ++y)
                    for (int x = 0; x < kept; ++x)
                        EXPECT_EQ(ColourAt(*bitmap, x, y), s.colour(x, y)) << x << ", " << y;
            } else {
                // For a device bitmap, the width is confirmed on the GDI bitmap itself.
                EXPECT_EQ(Describe(bitmap->Handle()).bmWidth, newWidth);
            }
            for (int y = 0; y < 2; ++y)
                for (int x = 0; x < kept; ++x)
                    EXPECT_EQ(bitmap->ReadPixel(x, y), s.colour(x, y)) << x << ", " << y;
        }
    }
}

// A setter given the current value must not rebuild anything: the rows pointer, the handle and the
// section state all stay as they were.
TEST(RasterBitmapSetters, SameValueChangesNothing)
{
    const std::pair<const char*, std::function<void(TRasterBitmap&)>> changes[] = {
        {"width", [](TRasterBitmap& b) { b.SetWidth(b.Width()); }},
        {"height", [](TRasterBitmap& b) { b.SetHeight(b.Height()); }},
        {"kind", [](TRasterBitmap& b) { b.SetKind(b.Kind()); }},
        {"format", [](TRasterBitmap& b) { b.SetPixelFormat(b.GetPixelFormat()); }},
    };
    const Source sources[] = {Memory24(3, 2), Section(3, 2, rf8Bit), Device(3, 2)};
    for (const Source& s : sources) {
        for (const auto& [name, change] : changes) {
            SCOPED_TRACE(s.name + " " + name);
            auto bitmap = s.make();
            const std::uint8_t* bits = bitmap->Bits();
            const HBITMAP handle = bitmap->Handle();
            const bool inSection = bitmap->BitsInSection();
            change(*bitmap);
            EXPECT_EQ(bitmap->Bits(), bits);
            EXPECT_EQ(bitmap->Handle(), handle);
            EXPECT_EQ(bitmap->BitsInSection(), inSection);
        }
    }
}

// ---- SetKind ---------------------------------------------------------------------

TEST(RasterBitmapSetKind, IndependentToDeviceKeepsThePicture)
{
    // The last source is a 1-bit section holding a two-colour checkerboard, the only colours such
    // a section can keep.
    const Source sources[] = {Memory24(3, 2), TopDown24(3, 2), Section(3, 2, rf8Bit), Section(3, 2, rf1Bit, [](int x, int y) {
                                  return (x + y) % 2 ? RGB(255, 255, 0) : RGB(0, 0, 128);
                              })};
    for (const Source& s : sources) {
        SCOPED_TRACE(s.name);
        auto bitmap = s.make();
        const HBITMAP old = bitmap->Handle();
        bitmap->SetKind(bkDevice);
        EXPECT_EQ(bitmap->Kind(), bkDevice);
        // The new device bitmap has no header or rows, and GDI reports it at 32 bits per pixel.
        EXPECT_TRUE(IsLiveBitmap(bitmap->Handle()));
        EXPECT_EQ(bitmap->Header(), nullptr);
        EXPECT_EQ(bitmap->Bits(), nullptr);
        EXPECT_FALSE(bitmap->BitsInSection());
        EXPECT_EQ(Describe(bitmap->Handle()).bmBitsPixel, 32);
        if (old) {
            EXPECT_FALSE(IsLiveBitmap(old));
        }
        EXPECT_EQ(ReadAll(*bitmap), PixelsOf(3, 2, s.colour));
    }
}

// A device bitmap has rfDevice as its target format, so the independent layout falls back to
// 5-6-5. Pattern16 lets every pixel survive that layout.
TEST(RasterBitmapSetKind, DeviceToIndependentUsesTheTargetFormatOr565)
{
    auto bitmap = MakeDevice(3, 2, Pattern16);
    ASSERT_EQ(bitmap->TargetFormat(), rfDevice);
    const HBITMAP old = bitmap->Handle();
    bitmap->SetKind(bkIndependent);
    EXPECT_EQ(bitmap->Kind(), bkIndependent);
    EXPECT_FALSE(bitmap->Handle());
    EXPECT_FALSE(bitmap->BitsInSection());
    EXPECT_FALSE(IsLiveBitmap(old));
    ASSERT_NE(bitmap->Header(), nullptr);
    EXPECT_EQ(bitmap->GetPixelFormat(), rf16Bit565);
    // A biHeight of 2 confirms that the new rows are bottom-up.
    EXPECT_EQ(bitmap->Header()->bmiHeader.biHeight, 2);
    EXPECT_NE(bitmap->ScanLine(0), nullptr);
    EXPECT_EQ(ColoursInMemory(*bitmap), PixelsOf(3, 2, Pattern16));

    // Back to device and to independent again: the target format now set by the first layout stays.
    auto wide = TRasterBitmap::CreateIndependentBitmap(3, 2, rf32Bit);
    // wide was created at rf32Bit, and the round trip through device keeps that as its target
    // format, so it lays out at 32 bits again.
    wide->SetKind(bkDevice);
    wide->SetKind(bkIndependent);
    EXPECT_EQ(wide->GetPixelFormat(), rf32Bit);
}

// ---- SetPixelFormat ------------------------------------------------------------------

int Distance(COLORREF a, COLORREF b)
{
    // Computes the squared distance in RGB, used to compare a converted colour with the nearest
    // table entry.
    const int dr = platform::GetRValue(a) - platform::GetRValue(b);
    const int dg = platform::GetGValue(a) - platform::GetGValue(b);
    const int db = platform::GetBValue(a) - platform::GetBValue(b);
    return dr * dr + dg * dg + db * db;
}

// Pure and mixed colours; the pure ones are in every fixed colour table.
COLORREF Mixed(int x, int y)
{
    // Indexed as [y][x]. The top row holds black, white, red and green; the bottom row holds blue,
    // then three mixed colours.
    const COLORREF colours[2][4] = {{RGB(0, 0, 0), RGB(255, 255, 255), RGB(255, 0, 0), RGB(0, 255, 0)},
                                    {RGB(0, 0, 255), RGB(0x30, 0x30, 0x30), RGB(0xD0, 0xC8, 0xC0), RGB(255, 128, 0)}};
    return colours[y][x];
}

// Each source is converted to 1, 4 and 8 bits. Every pixel must land on a table colour at least as
// near as any other entry, found by trying all 1 << bits entries, so ties are allowed.
TEST(RasterBitmapSetPixelFormat, TrueColourToIndexedTakesTheNearestTableColour)
{
    struct Case {
        TRasterFormat format;
        int bits;
        int pureColours; // Mixed(0..pureColours-1, 0) and for 4 and 8 bits also Mixed(0, 1) come out exact
    };
    const Case cases[] = {{rf1Bit, 1, 2}, {rf4Bit, 4, 4}, {rf8Bit, 8, 4}};
    const Source sources[] = {Memory24(4, 2, Mixed), Section(4, 2, rf32Bit, Mixed), Device(4, 2, Mixed)};
    for (const Source& s : sources) {
        for (const Case& c : cases) {
            SCOPED_TRACE(s.name + " to " + std::to_string(c.bits) + " bits");
            auto bitmap = s.make();
            bitmap->SetPixelFormat(c.format);
            ASSERT_NE(bitmap->Header(), nullptr);
            EXPECT_EQ(bitmap->Kind(), bkIndependent);
            EXPECT_EQ(bitmap->GetPixelFormat(), c.format);
            // The current and target formats both become the requested one, and the table has 2,
            // 16 or 256 entries.
            EXPECT_EQ(bitmap->TargetFormat(), c.format);
            EXPECT_EQ(bitmap->Header()->bmiHeader.biBitCount, c.bits);
            EXPECT_EQ(bitmap->PaletteEntryCount(), 1 << c.bits);
            EXPECT_FALSE(bitmap->Handle());

            const auto* table = bitmap->Header()->bmiColors;
            for (int y = 0; y < 2; ++y) {
                for (int x = 0; x < 4; ++x) {
                    const COLORREF want = s.colour(x, y);
                    int nearest = INT_MAX;
                    for (int i = 0; i < (1 << c.bits); ++i)
                        nearest = std::min(nearest, Distance(ColourOf(table[i]), want));
                    const COLORREF got = ColourAt(*bitmap, x, y);
                    EXPECT_EQ(Distance(got, want), nearest) << x << ", " << y << ": " << std::hex << got;
                    // Exact matches are required for black and white at 1 bit, and at 4 and 8 bits
                    // also for red, green and the blue at (0, 1).
                    if ((y == 0 && x < c.pureColours) || (y == 1 && x == 0 && c.bits > 1)) {
                        EXPECT_EQ(got, want) << x << ", " << y;
                    }
                }
            }
            // ReadPixel and the raw rows must agree after the conversion.
            EXPECT_EQ(ReadAll(*bitmap), ColoursInMemory(*bitmap));
        }
    }
}

// Each case converts to a format that holds the source colours exactly, so every pixel must come
// back unchanged in memory. Compression 3 is BI_BITFIELDS, used for 5-6-5; 0 is BI_RGB.
TEST(RasterBitmapSetPixelFormat, ExactConversionsKeepEveryPixel)
{
    struct Case {
        Source source;
        TRasterFormat format;
        std::uint32_t compression;
    };
    const Case cases[] = {
        {Memory24(3, 2), rf32Bit, 0},
        {Section(3, 2, rf32Bit), rf24Bit, 0},
        {Memory24(3, 2, Pattern16), rf16Bit555, 0},
        {Memory24(3, 2, Pattern16), rf16Bit565, 3},
        {Section(3, 2, rf16Bit565, Pattern16), rf24Bit, 0},
        {Section(3, 2, rf8Bit), rf24Bit, 0},
        {Section(3, 2, rf4Bit, Pattern16), rf32Bit, 0},
        {TopDown24(3, 2), rf32Bit, 0},
        {Device(3, 2), rf24Bit, 0},
        {Device(3, 2), rf32Bit, 0},
        {Device(3, 2, Pattern16), rf16Bit555, 0},
        // Without a bit count of its own the layout is 5-6-5.
        {Memory24(3, 2, Pattern16), rfOther, 3},
        {Device(3, 2, Pattern16), rfOther, 3},
    };
    for (const Case& c : cases) {
        // std::to_string prints the format's numeric value, so traces show a number rather than a
        // name.
        SCOPED_TRACE(c.source.name + " to format " + std::to_string(c.format));
        auto bitmap = c.source.make();
        const HBITMAP old = bitmap->Handle();
        bitmap->SetPixelFormat(c.format);
        EXPECT_EQ(bitmap->Kind(), bkIndependent);
        EXPECT_EQ(bitmap->TargetFormat(), c.format);
        EXPECT_FALSE(bitmap->Handle());
        EXPECT_FALSE(bitmap->BitsInSection());
        if (old) {
            EXPECT_FALSE(IsLiveBitmap(old));
        }
        ASSERT_NE(bitmap->Header(), nullptr);
        // rfOther has no bit count of its own, so the expected layout is 5-6-5.
        const TRasterFormat laidOut = c.format == rfOther ? rf16Bit565 : c.format;
        EXPECT_EQ(bitmap->GetPixelFormat(), laidOut);
        EXPECT_EQ(bitmap->Header()->bmiHeader.biBitCount, BitCountOfFormat(laidOut));
        EXPECT_EQ(bitmap->Header()->bmiHeader.biCompression, c.compression);
        // Every result is bottom-up with a positive biHeight, including the one from a top-down
        // source.
        EXPECT_EQ(bitmap->Header()->bmiHeader.biHeight, 2);
        EXPECT_EQ(bitmap->ScanLineSize(), RowSizeOf(3, BitCountOfFormat(laidOut)));
        EXPECT_EQ(ColoursInMemory(*bitmap), PixelsOf(3, 2, c.source.colour));
    }
}

// Asking for rfDevice turns independent sources, including a section and top-down rows, into a
// device bitmap with the same picture.
TEST(RasterBitmapSetPixelFormat, DeviceFormatMakesADeviceBitmap)
{
    const Source sources[] = {Memory24(3, 2), Section(3, 2, rf8Bit), TopDown24(3, 2)};
    for (const Source& s : sources) {
        SCOPED_TRACE(s.name);
        auto bitmap = s.make();
        bitmap->SetPixelFormat(rfDevice);
        EXPECT_EQ(bitmap->Kind(), bkDevice);
        EXPECT_EQ(bitmap->GetPixelFormat(), rfDevice);
        EXPECT_EQ(bitmap->Header(), nullptr);
        EXPECT_EQ(bitmap->ScanLine(0), nullptr);
        EXPECT_EQ(ReadAll(*bitmap), PixelsOf(3, 2, s.colour));
    }
}

// Between the two 16-bit layouts, SetPixelFormat records only the target. The rows, their bytes,
// the compression and the current format all stay.
TEST(RasterBitmapSetPixelFormat, Between555And565OnlyTheTargetFormatChanges)
{
    const std::pair<TRasterFormat, TRasterFormat> pairs[] = {{rf16Bit555, rf16Bit565}, {rf16Bit565, rf16Bit555}};
    for (auto [from, to] : pairs) {
        SCOPED_TRACE(testing::Message() << int{from} << " to " << int{to});
        auto bitmap = MakeIndependent(3, 2, from, Pattern16);
        const std::vector<std::uint8_t> bytes = BytesOf(*bitmap);
        const std::uint8_t* bits = bitmap->Bits();
        const std::uint32_t compression = bitmap->Header()->bmiHeader.biCompression;

        bitmap->SetPixelFormat(to);
        EXPECT_EQ(bitmap->TargetFormat(), to);
        EXPECT_EQ(bitmap->GetPixelFormat(), from);
        EXPECT_EQ(bitmap->Header()->bmiHeader.biCompression, compression);
        EXPECT_EQ(bitmap->Bits(), bits);
        EXPECT_EQ(BytesOf(*bitmap), bytes);

        // The next layout uses the new target format.
        bitmap->SetWidth(2);
        // The width change forces a new layout. That layout uses the new format and keeps the two
        // remaining columns.
        EXPECT_EQ(bitmap->GetPixelFormat(), to);
        EXPECT_EQ(ColoursInMemory(*bitmap), PixelsOf(2, 2, Pattern16));
    }
}

// An empty default bitmap ignores SetPixelFormat: no header appears, the target stays rfDevice and
// the kind stays bkIndependent.
TEST(RasterBitmapSetPixelFormat, EmptyBitmapStaysAsItIs)
{
    TRasterBitmap empty;
    empty.SetPixelFormat(rf24Bit);
    EXPECT_TRUE(empty.IsEmpty());
    EXPECT_EQ(empty.Header(), nullptr);
    EXPECT_EQ(empty.TargetFormat(), rfDevice);
    EXPECT_EQ(empty.Kind(), bkIndependent);

    // A bitmap emptied by width 0 also ignores the format change. Its rows stay, the target stays
    // rf24Bit and the header still reports 24 bits.
    auto narrowed = MakeIndependent(3, 2, rf24Bit, Pattern);
    const std::uint8_t* bits = narrowed->Bits();
    narrowed->SetWidth(0);
    narrowed->SetPixelFormat(rf8Bit);
    EXPECT_EQ(narrowed->Bits(), bits);
    EXPECT_EQ(narrowed->TargetFormat(), rf24Bit);
    EXPECT_EQ(narrowed->Header()->bmiHeader.biBitCount, 24);
}

} // namespace
