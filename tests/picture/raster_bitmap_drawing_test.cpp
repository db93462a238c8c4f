// Drawing a TRasterBitmap and reaching its pixels through GDI: the canvas and
// the rule that keeps the bitmap selected in one context only, ReadPixel and
// WritePixel, Draw and StretchDraw from every kind of storage.

#include "raster_bitmap_helpers.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace rbtest;
using namespace picture;

using Maker = std::function<std::unique_ptr<TRasterBitmap>(int width, int height)>;

// Two colours that a 1-bit picture takes, in a shape that no row or column shift keeps.
COLORREF TwoColours(int x, int y) { return (x == 1) != (y == 1) ? RGB(250, 20, 30) : RGB(10, 40, 230); }

// One storage variant for the parameterised tests. Its name becomes the test-name suffix through
// NameOf, make builds a bitmap of a given size, and colour is the picture that bitmap must show,
// so checks compare against colour rather than a fixed pattern.
struct Storage {
    std::string name;
    Maker make;
    ColourFn colour;
};

// Returns a maker that builds an independent bitmap filled from colour. With section set, it also
// calls GetHandle right away, which moves the rows into a section, so one format can be tested
// both in plain memory and in a section.
Maker Independent(TRasterFormat format, const ColourFn& colour, bool topDown = false, bool section = false)
{
    return [=](int w, int h) {
        auto bitmap = MakeIndependent(w, h, format, colour, topDown);
        if (section) {
            // GetHandle doubles as the conversion step here. A false result means no section was
            // made, and the case would quietly test plain memory instead.
            EXPECT_TRUE(bitmap->GetHandle());
        }
        return bitmap;
    };
}

// Lists the thirteen storages that each Draw and StretchDraw case runs against: seven independent
// formats in memory, bottom-up and top-down rows, four sections and a device bitmap. Indexed and
// 16-bit formats use Pattern16 or TwoColours so that the expected colours survive the format
// exactly.
std::vector<Storage> EveryStorage()
{
    return {
        {"memory24", Independent(rf24Bit, Pattern), Pattern},
        {"memory24TopDown", Independent(rf24Bit, Pattern, true), Pattern},
        {"memory32", Independent(rf32Bit, Pattern), Pattern},
        {"memory555", Independent(rf16Bit555, Pattern16), Pattern16},
        {"memory565", Independent(rf16Bit565, Pattern16), Pattern16},
        {"memory8", Independent(rf8Bit, Pattern), Pattern},
        {"memory4", Independent(rf4Bit, Pattern16), Pattern16},
        {"memory1", Independent(rf1Bit, TwoColours), TwoColours},
        {"section24", Independent(rf24Bit, Pattern, false, true), Pattern},
        {"section24TopDown", Independent(rf24Bit, Pattern, true, true), Pattern},
        {"section8", Independent(rf8Bit, Pattern, false, true), Pattern},
        {"section1", Independent(rf1Bit, TwoColours, false, true), TwoColours},
        {"device", [](int w, int h) { return MakeDevice(w, h, Pattern); }, Pattern},
    };
}

// Gives each instantiation a readable suffix such as memory24TopDown. PrintTo makes failure
// messages show the same name instead of raw bytes.
std::string NameOf(const testing::TestParamInfo<Storage>& info) { return info.param.name; }
void PrintTo(const Storage& storage, std::ostream* out) { *out << storage.name; }

// ---- empty bitmaps -------------------------------------------------------------

TEST(RasterBitmapEmpty, EmptyBitmapDrawsNothingAndHasNoCanvasOrHandle)
{
    // Covers each shown way to reach an empty bitmap: default construction, a zero size at
    // creation, Clear, and a zero width or height set later on memory, section and device storage.
    const std::pair<const char*, std::function<std::unique_ptr<TRasterBitmap>()>> cases[] = {
        {"default", [] { return std::make_unique<TRasterBitmap>(); }},
        {"device 0 x 0", [] { return TRasterBitmap::CreateDeviceBitmap(0, 0); }},
        {"independent 3 x 0", [] { return TRasterBitmap::CreateIndependentBitmap(3, 0, rf24Bit); }},
        {"cleared",
         [] {
             auto b = MakeDevice(2, 2, Pattern);
             b->Clear();
             return b;
         }},
        {"memory with width 0",
         [] {
             auto b = MakeIndependent(2, 2, rf24Bit, Pattern);
             b->SetWidth(0);
             return b;
         }},
        {"section with width 0",
         [] {
             auto b = MakeIndependent(2, 2, rf24Bit, Pattern);
             // A section is forced first, so the width-0 case covers a bitmap that already owns a
             // handle.
             b->GetHandle();
             b->SetWidth(0);
             return b;
         }},
        {"device with height 0",
         [] {
             auto b = MakeDevice(2, 2, Pattern);
             b->SetHeight(0);
             return b;
         }},
    };
    // For each case, neither drawing call may touch the 4 x 4 surface, which stays all kSentinel.
    // The bitmap must also offer no canvas and report no handle through GetHandle, even though a
    // zero width keeps the storage.
    for (const auto& [name, make] : cases) {
        SCOPED_TRACE(name);
        auto bitmap = make();
        ASSERT_TRUE(bitmap->IsEmpty());
        Surface surface(4, 4);
        // COLORONCOLOR is set so that, if StretchDraw did draw, the result would be plain pixel
        // copies rather than blended colours.
        platform::SetStretchBltMode(surface.Dc(), platform::COLORONCOLOR);
        bitmap->Draw(surface.Dc(), 0, 0);
        bitmap->StretchDraw(surface.Dc(), {0, 0, 4, 4});
        EXPECT_EQ(surface.Pixels(), std::vector<COLORREF>(16, kSentinel));
        EXPECT_EQ(bitmap->GetCanvas(), nullptr);
        EXPECT_FALSE(bitmap->GetHandle());
    }
}

// ---- canvas and selection -------------------------------------------------------

TEST(RasterBitmapCanvas, CanvasHoldsTheBitmapSelected)
{
    // GetCanvas is the only call before the checks, so they show that asking for a canvas alone
    // moves the rows into a section and selects its handle.
    auto bitmap = MakeIndependent(3, 2, rf24Bit, Pattern);
    platform::TCanvas* canvas = bitmap->GetCanvas();
    ASSERT_NE(canvas, nullptr);
    EXPECT_TRUE(bitmap->BitsInSection()) << "the canvas needs a handle";
    EXPECT_TRUE(canvas->Handle());
    // The canvas brush starts as the bitmap's background colour, which is 0 for a new bitmap.
    EXPECT_EQ(canvas->BrushColor(), bitmap->BackgroundColor());
    EXPECT_EQ(canvas->BrushColor(), 0u);
    EXPECT_TRUE(IsSelectedSomewhere(bitmap->Handle()));
    // Reads through the canvas's own device context to prove the selected bitmap holds the
    // picture: at (2, 1) it must return Pattern(2, 1).
    EXPECT_EQ(platform::GetPixel(canvas->Handle(), 2, 1), Pattern(2, 1));
    EXPECT_EQ(bitmap->GetCanvas(), canvas) << "made once";
}

// Runs only on storages that own a handle, because selection only applies to a GDI bitmap.
class RasterBitmapSelection : public testing::TestWithParam<Storage> {};

// A bitmap can be selected in only one device context. Draw and StretchDraw must take it out of
// the canvas to blit from it, and ReadPixel, which reads through the canvas, must select it back,
// all without replacing the handle.
TEST_P(RasterBitmapSelection, DrawingTakesTheBitmapOutOfTheCanvasAndReadPixelPutsItBack)
{
    auto bitmap = GetParam().make(3, 2);
    const ColourFn& colour = GetParam().colour;
    // GetCanvas selects the handle, which gives the starting state that the test then undoes and
    // restores.
    ASSERT_NE(bitmap->GetCanvas(), nullptr);
    const HBITMAP handle = bitmap->Handle();
    ASSERT_TRUE(IsSelectedSomewhere(handle));

    Surface surface(3, 2);
    bitmap->Draw(surface.Dc(), 0, 0);
    EXPECT_EQ(surface.Pixels(), PixelsOf(3, 2, colour));
    EXPECT_FALSE(IsSelectedSomewhere(handle));

    EXPECT_EQ(bitmap->ReadPixel(2, 1), colour(2, 1));
    EXPECT_TRUE(IsSelectedSomewhere(handle));

    // Refilling with kSentinel makes the StretchDraw check independent of what Draw left on the
    // surface.
    surface.Fill(kSentinel);
    platform::SetStretchBltMode(surface.Dc(), platform::COLORONCOLOR);
    bitmap->StretchDraw(surface.Dc(), {0, 0, 3, 2});
    EXPECT_EQ(surface.Pixels(), PixelsOf(3, 2, colour));
    EXPECT_FALSE(IsSelectedSomewhere(handle));
    // The handle saved before any drawing must still be the bitmap's handle after two deselections
    // and one reselection.
    EXPECT_EQ(bitmap->Handle(), handle);
}

// Here section24 and section1 need no section flag, because the GetCanvas call at the start of the
// test already creates the section.
INSTANTIATE_TEST_SUITE_P(WithAHandle, RasterBitmapSelection,
                         testing::Values(Storage{"section24", Independent(rf24Bit, Pattern), Pattern},
                                         Storage{"section1", Independent(rf1Bit, TwoColours), TwoColours},
                                         Storage{"device", [](int w, int h) { return MakeDevice(w, h, Pattern); },
                                                 Pattern}),
                         NameOf);

// Each change replaces the storage while the old handle is still selected in the canvas. The
// conversion has to take the handle out first, because GDI cannot delete a bitmap that is selected
// into a device context.
TEST(RasterBitmapCanvas, ConversionsReleaseTheSelectedHandle)
{
    struct Case {
        const char* name;
        std::function<std::unique_ptr<TRasterBitmap>()> make;
        std::function<void(TRasterBitmap&)> change;
    };
    // Pattern16 is used because the device-to-independent case lays out at 16 bits. Only the
    // top-left 2 x 2 is read afterwards, because the narrower section keeps just two columns.
    const Case cases[] = {
        {"section to device", [] { return MakeIndependent(3, 2, rf24Bit, Pattern16); },
         [](TRasterBitmap& b) { b.SetKind(bkDevice); }},
        {"device to independent", [] { return MakeDevice(3, 2, Pattern16); },
         [](TRasterBitmap& b) { b.SetKind(bkIndependent); }},
        {"device taller", [] { return MakeDevice(3, 2, Pattern16); }, [](TRasterBitmap& b) { b.SetHeight(3); }},
        {"device wider", [] { return MakeDevice(3, 2, Pattern16); }, [](TRasterBitmap& b) { b.SetWidth(4); }},
        {"section to 32 bits", [] { return MakeIndependent(3, 2, rf24Bit, Pattern16); },
         [](TRasterBitmap& b) { b.SetPixelFormat(rf32Bit); }},
        {"section narrower", [] { return MakeIndependent(3, 2, rf24Bit, Pattern16); },
         [](TRasterBitmap& b) { b.SetWidth(2); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto bitmap = c.make();
        ASSERT_NE(bitmap->GetCanvas(), nullptr);
        const HBITMAP old = bitmap->Handle();
        c.change(*bitmap);
        // A handle that is no longer live was really freed, not left behind in the canvas.
        EXPECT_FALSE(IsLiveBitmap(old)) << "the old handle could not be deleted";
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 2; ++x)
                EXPECT_EQ(bitmap->ReadPixel(x, y), Pattern16(x, y)) << x << ", " << y;
    }
}

// ---- ReadPixel and WritePixel ----------------------------------------------------

struct PixelCase {
    std::string name;
    TRasterFormat format;
    ColourFn colour;
};

void PrintTo(const PixelCase& c, std::ostream* out) { *out << c.name; }

class RasterBitmapPixels : public testing::TestWithParam<PixelCase> {};

// Writes every pixel of a 3 x 2 bitmap in each independent format. ReadPixel and the raw rows must
// then agree, and writing must leave the kind and the format unchanged.
TEST_P(RasterBitmapPixels, WrittenPixelsReadBackAndLandInTheRows)
{
    const PixelCase& c = GetParam();
    auto bitmap = MakeIndependent(3, 2, c.format, c.colour);
    // Before anything is written, the new bitmap must already read back its own colour function.
    EXPECT_EQ(ReadAll(*bitmap), PixelsOf(3, 2, c.colour));

    // The picture turned half round: every pixel changes, and indexed formats have every colour in their table.
    const ColourFn turned = [&](int x, int y) { return c.colour(2 - x, 1 - y); };
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            bitmap->WritePixel(x, y, turned(x, y));
    EXPECT_EQ(ReadAll(*bitmap), PixelsOf(3, 2, turned));
    EXPECT_EQ(bitmap->Kind(), bkIndependent);
    EXPECT_EQ(bitmap->GetPixelFormat(), c.format);
    // ColoursInMemory reads the rows directly, so this catches a write that reached only a device
    // copy.
    EXPECT_EQ(ColoursInMemory(*bitmap), PixelsOf(3, 2, turned)) << "the rows hold what was written";

    // After device resources are dropped, the rows alone must still hold the written picture.
    bitmap->ReleaseDeviceResources();
    EXPECT_EQ(ColoursInMemory(*bitmap), PixelsOf(3, 2, turned)) << "and keep it in memory";
}

INSTANTIATE_TEST_SUITE_P(EveryFormat, RasterBitmapPixels,
                         testing::Values(PixelCase{"bits1", rf1Bit, TwoColours}, PixelCase{"bits4", rf4Bit, Pattern16},
                                         PixelCase{"bits8", rf8Bit, Pattern}, PixelCase{"bits555", rf16Bit555, Pattern16},
                                         PixelCase{"bits565", rf16Bit565, Pattern16}, PixelCase{"bits24", rf24Bit, Pattern},
                                         PixelCase{"bits32", rf32Bit, Pattern}),
                         [](const testing::TestParamInfo<PixelCase>& p) { return p.param.name; });

// The 16-bit display depth is paired with Pattern16, the colours that 16 bits per pixel keep
// exactly.
TEST(RasterBitmapPixels, DeviceBitmapKeepsWrittenPixelsAtEveryDisplayDepth)
{
    const std::pair<int, ColourFn> depths[] = {{32, Pattern}, {24, Pattern}, {16, Pattern16}};
    for (const auto& [depth, colour] : depths) {
        SCOPED_TRACE(testing::Message() << depth << " bits");
        // DisplayDepth lives for the whole iteration, so each bitmap is made and read back under
        // the same depth.
        DisplayDepth display(depth);
        auto bitmap = MakeDevice(3, 2, colour);
        EXPECT_EQ(ReadAll(*bitmap), PixelsOf(3, 2, colour));
        EXPECT_EQ(bitmap->Kind(), bkDevice);
    }
}

// Values with the top bit set are not stored as raw colours; both device and independent storage
// must resolve them. The first two values differ only in the top byte and must resolve to the same
// colour.
TEST(RasterBitmapPixels, WritePixelResolvesSystemColours)
{
    const std::function<std::unique_ptr<TRasterBitmap>()> makers[] = {
        [] { return MakeDevice(2, 2, Pattern); },
        [] { return MakeIndependent(2, 2, rf24Bit, Pattern); },
    };
    for (const auto& make : makers) {
        auto bitmap = make();
        bitmap->WritePixel(0, 0, 0x8000000F);
        bitmap->WritePixel(1, 0, 0xFF00000F);
        bitmap->WritePixel(0, 1, 0x80000005);
        bitmap->WritePixel(1, 1, 0x80000008);
        EXPECT_EQ(ReadAll(*bitmap), (std::vector<COLORREF>{0xF0F0F0, 0xF0F0F0, 0xFFFFFF, 0x000000}))
            << "kind " << int{bitmap->Kind()};
    }
}

TEST(RasterBitmapPixels, ReadPixelOutsideTheBitmapIsInvalid)
{
    const std::function<std::unique_ptr<TRasterBitmap>()> makers[] = {
        [] { return MakeDevice(3, 2, Pattern); },
        [] { return MakeIndependent(3, 2, rf24Bit, Pattern); },
        [] { return MakeIndependent(3, 2, rf8Bit, Pattern); },
    };
    // The list holds one point past each edge of the 3 x 2 bitmap, the far corner (3, 2) and a
    // distant point. All must give CLR_INVALID.
    const std::pair<int, int> outside[] = {{-1, 0}, {0, -1}, {3, 0}, {0, 2}, {3, 2}, {1000, -1000}};
    for (const auto& make : makers) {
        auto bitmap = make();
        for (auto [x, y] : outside)
            EXPECT_EQ(bitmap->ReadPixel(x, y), platform::CLR_INVALID) << x << ", " << y;
        // The in-range corner must still read correctly after the invalid reads.
        EXPECT_EQ(bitmap->ReadPixel(2, 1), Pattern(2, 1));
    }
}

// ---- Draw and StretchDraw ------------------------------------------------------------

class RasterBitmapDraw : public testing::TestWithParam<Storage> {};

// Compares a 7 x 5 surface with the picture expected at each of its points.
void ExpectSurface(const Surface& surface, const std::function<COLORREF(int x, int y)>& expected)
{
    // ASSERT_EQ stops this helper at the first wrong pixel, so a shifted picture reports one
    // position instead of thirty-five.
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x)
            ASSERT_EQ(surface.Pixel(x, y), expected(x, y)) << "at " << x << ", " << y;
}

// Draws a 3 x 2 picture at three places on a 7 x 5 surface. At (2, 1) it lies fully inside; at (5,
// 4) it is clipped to columns 5 and 6 of row 4; at (-1, -1) only source pixels (1, 1) and (2, 1)
// show, at surface points (0, 0) and (1, 0).
TEST_P(RasterBitmapDraw, DrawCopiesThePictureOneToOne)
{
    const ColourFn& colour = GetParam().colour;
    auto bitmap = GetParam().make(3, 2);
    const HBITMAP handle = bitmap->Handle();
    const bool inSection = bitmap->BitsInSection();

    const std::pair<int, int> places[] = {{2, 1}, {5, 4}, {-1, -1}};
    for (auto [left, top] : places) {
        SCOPED_TRACE(testing::Message() << "at " << left << ", " << top);
        Surface surface(7, 5);
        bitmap->Draw(surface.Dc(), left, top);
        ExpectSurface(surface, [&](int x, int y) {
            // u and v map a surface point back to the source. Outside 0..2 and 0..1, the surface
            // must still hold kSentinel.
            const int u = x - left, v = y - top;
            return u >= 0 && u < 3 && v >= 0 && v < 2 ? colour(u, v) : kSentinel;
        });
    }
    // Drawing may deselect the handle, but it must not recreate the handle or move the rows into
    // or out of a section.
    EXPECT_EQ(bitmap->Handle(), handle) << "drawing changes no storage";
    EXPECT_EQ(bitmap->BitsInSection(), inSection);
}

// Source pixel of destination pixel i when w pixels show W.
int Sample(int i, int w, int W) { return (2 * i + 1) * W / (2 * w); }

// Each destination pixel must show the source pixel under its centre, as Sample computes. For the
// 3 x 2 picture in the 6 x 4 rectangle at (1, 1), columns u = 0..5 map to (2u + 1) * 3 / 12 = 0,
// 0, 1, 1, 2, 2.
TEST_P(RasterBitmapDraw, StretchDrawSamplesTheNearestPixelUnderColorOnColor)
{
    const ColourFn& colour = GetParam().colour;
    struct Case {
        int width, height;
        platform::RECT rect;
    };
    // Enlarged 3 x 2 into 6 x 4 and 7 x 5; reduced 4 x 4 into 3 x 2 and 2 x 1.
    const Case cases[] = {{3, 2, {0, 0, 7, 5}}, {3, 2, {1, 1, 7, 5}}, {4, 4, {2, 1, 5, 3}}, {4, 4, {4, 3, 6, 4}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << " into " << c.rect.left << ", " << c.rect.top
                                        << ", " << c.rect.right << ", " << c.rect.bottom);
        // A fresh bitmap is made for each case, because the source size differs between the
        // enlargement and the reduction cases.
        auto bitmap = GetParam().make(c.width, c.height);
        const HBITMAP handle = bitmap->Handle();
        Surface surface(7, 5);
        platform::SetStretchBltMode(surface.Dc(), platform::COLORONCOLOR);
        bitmap->StretchDraw(surface.Dc(), c.rect);
        // w and h are the destination size. In the last case, 4 x 4 into {4, 3, 6, 4} gives 2 x 1,
        // so source columns 1 and 3 and source row 1 * 4 / 2 = 2 are shown.
        const int w = c.rect.right - c.rect.left, h = c.rect.bottom - c.rect.top;
        ExpectSurface(surface, [&](int x, int y) {
            const int u = x - c.rect.left, v = y - c.rect.top;
            if (u < 0 || u >= w || v < 0 || v >= h)
                return kSentinel;
            return colour(Sample(u, w, c.width), Sample(v, h, c.height));
        });
        EXPECT_EQ(bitmap->Handle(), handle) << "drawing changes no storage";
    }
}

// Runs both drawing tests over all thirteen storages from EveryStorage.
INSTANTIATE_TEST_SUITE_P(EveryStorage, RasterBitmapDraw, testing::ValuesIn(EveryStorage()), NameOf);

// Seven columns over three: i = 2 gives 5 * 3 / 14 = 1, and i = 5 gives 11 * 3 / 14 = 2. Two
// columns over five give 5 / 4 = 1 and 15 / 4 = 3.
TEST(RasterBitmapDraw, SamplingPicksTheseColumns)
{
    // The rule spelled out once: 3 columns shown on 7, 5 shown on 2.
    std::vector<int> wide, narrow;
    for (int i = 0; i < 7; ++i)
        wide.push_back(Sample(i, 7, 3));
    for (int i = 0; i < 2; ++i)
        narrow.push_back(Sample(i, 2, 5));
    EXPECT_EQ(wide, (std::vector<int>{0, 0, 1, 1, 1, 2, 2}));
    EXPECT_EQ(narrow, (std::vector<int>{1, 3}));

    // A real bitmap then confirms the reduction: a 5 x 1 picture shown on 2 pixels keeps only
    // columns 1 and 3.
    auto bitmap = MakeIndependent(5, 1, rf24Bit, Pattern);
    Surface surface(2, 1);
    platform::SetStretchBltMode(surface.Dc(), platform::COLORONCOLOR);
    bitmap->StretchDraw(surface.Dc(), {0, 0, 2, 1});
    EXPECT_EQ(surface.Pixels(), (std::vector<COLORREF>{Pattern(1, 0), Pattern(3, 0)}));
}

// Another bitmap's canvas works as a target. A 2 x 2 8-bit picture drawn at (1, 1) into a 4 x 3
// device bitmap fills columns 1 and 2 of rows 1 and 2, and the kSentinel fill stays everywhere
// else.
TEST(RasterBitmapDraw, DrawsIntoTheCanvasOfAnotherBitmap)
{
    auto source = MakeIndependent(2, 2, rf8Bit, Pattern);
    auto target = MakeDevice(4, 3, [](int, int) { return kSentinel; });
    platform::TCanvas* canvas = target->GetCanvas();
    ASSERT_NE(canvas, nullptr);
    // Draw receives the canvas device context directly, while the target bitmap stays selected in
    // it.
    source->Draw(canvas->Handle(), 1, 1);
    EXPECT_EQ(ReadAll(*target), PixelsOf(4, 3, [](int x, int y) {
                  return x >= 1 && x < 3 && y >= 1 ? Pattern(x - 1, y - 1) : kSentinel;
              }));
}

} // namespace
