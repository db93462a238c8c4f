// The preview's fitting of a picture into N x N and its painting: where the
// picture goes, what fills the bands, and which source pixel each painted
// pixel takes.

#include "icon/preview_painter.h"
#include "picture/raster_bitmap.h"
#include "platform/gdi.h"
#include "platform/gdi_types.h"
#include "tests/support/gdi_test_helpers.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using ::testing::IsEmpty;
using gdi_test::Grid;
using gdi_test::MemDC;
using gdi_test::Px;
using icon::FitPicture;
using icon::LayOutPreview;
using icon::PaintPreview;
using picture::TRasterBitmap;
using platform::COLORREF;
using platform::RECT;
using platform::RGB;

// "left,top,right,bottom", so a failure shows the rectangles.
std::string Show(const RECT& r)
{
    std::ostringstream out;
    out << r.left << "," << r.top << "," << r.right << "," << r.bottom;
    return out.str();
}

// ---- rounding and fitting --------------------------------------------------------

TEST(NearestHalfEven, RoundsHalvesToTheEvenNeighbour)
{
    struct Case {
        double value;
        int nearest;
    };
    // Exact halves go to the even neighbour (2.5 gives 2, -2.5 gives -2), and everything else goes
    // to the nearest integer (-2.6 gives -3, 10.56 gives 11).
    for (const Case c : {Case{0.5, 0}, {1.5, 2}, {2.5, 2}, {40.5, 40}, {13.5, 14}, {10.56, 11}, {10.49, 10},
                         {-0.5, 0}, {-1.5, -2}, {-2.5, -2}, {-2.6, -3}, {7.0, 7}}) {
        EXPECT_EQ(icon::NearestHalfEven(c.value), c.nearest) << c.value;
    }
}

TEST(NearestHalfEven, ValuesWithoutAnInt32GiveZero)
{
    // 3e9 and -3e9 lie beyond the int32 range of about plus or minus 2.147e9, just like NaN and
    // the infinities.
    for (const double value : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                               -std::numeric_limits<double>::infinity(), 3e9, -3e9}) {
        EXPECT_EQ(icon::NearestHalfEven(value), 0) << value;
    }
}

// The picture's width and height, the client's width and height, and the rectangle the picture is
// expected to take, in client coordinates.
struct FitCase {
    const char* what;
    int width, height, clientWidth, clientHeight;
    RECT fitted;
};

TEST(FitPicture, PlacesThePictureBetweenTwoEqualBands)
{
    // A landscape picture gets t = clientWidth * height / width rows, rounded half to even, and a
    // t above 0 that rounds to 0 counts as 1. The rows left over go to two equal bands, and when
    // their count is odd the picture takes one row more. For 100 x 33 at 32: t = 10.56 gives 11,
    // which leaves 21, so 12 rows with bands of 10. A portrait picture does the same in columns.
    const FitCase cases[] = {
        {"landscape 4:3, t = 96", 640, 480, 128, 128, {0, 16, 128, 112}},
        {"portrait 3:4", 480, 640, 128, 128, {16, 0, 112, 128}},
        {"t = 40.5 rounds down to 40: rows 16..55", 192, 108, 72, 72, {0, 16, 72, 56}},
        {"t = 13.5 rounds up to 14: rows 5..18", 192, 108, 24, 24, {0, 5, 24, 19}},
        {"t = 10.56 gives 11, the picture takes 12 rows 10..21", 100, 33, 32, 32, {0, 10, 32, 22}},
        {"t = 2.5 gives 2, not 3", 16, 5, 8, 8, {0, 3, 8, 5}},
        {"a line: t = 0.096 counts as 1, 2 rows between equal bands", 500, 1, 48, 48, {0, 23, 48, 25}},
        {"a banner at an even size: 2 rows", 400, 10, 16, 16, {0, 7, 16, 9}},
        {"a banner at an odd size: 1 row", 400, 10, 15, 15, {0, 7, 15, 8}},
        {"portrait t = 40.5 gives columns 16..55", 108, 192, 72, 72, {16, 0, 56, 72}},
        {"portrait t = 13.5 gives columns 5..18", 108, 192, 24, 24, {5, 0, 19, 24}},
        {"portrait t = 2.5 gives 2", 5, 16, 8, 8, {3, 0, 5, 8}},
        {"a column: 2 columns", 1, 500, 48, 48, {23, 0, 25, 48}},
        {"a tall banner at an even size: 2 columns", 10, 400, 16, 16, {7, 0, 9, 16}},
        {"a tall banner at an odd size: 1 column", 10, 400, 15, 15, {7, 0, 8, 15}},
        {"a banner in no rows stays empty", 400, 10, 16, 0, {0, 0, 16, 0}},
        {"square pictures fill the area", 37, 37, 16, 16, {0, 0, 16, 16}},
        {"a single pixel fills it too", 1, 1, 128, 128, {0, 0, 128, 128}},
        {"landscape takes t from the width, the margin from the height", 200, 100, 64, 40, {0, 4, 64, 36}},
        {"portrait takes t from the height, the margin from the width", 100, 200, 40, 64, {4, 0, 36, 64}},
        {"no pixels: an empty rectangle in the middle", 0, 0, 128, 128, {64, 0, 64, 128}},
        {"no rows", 20, 0, 32, 32, {0, 16, 32, 16}},
    };
    for (const FitCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Show(FitPicture(c.width, c.height, c.clientWidth, c.clientHeight)), Show(c.fitted));
    }
}

TEST(LayOutPreview, BandsAreAboveAndBelowALandscapePictureAndBesideAPortraitOne)
{
    // Here 40 rows leave 32, which makes a 16-row band above and one below.
    const auto landscape = LayOutPreview(192, 108, 72, 72);
    EXPECT_EQ(Show(landscape.FirstBand), Show(RECT{0, 0, 72, 16}));
    EXPECT_EQ(Show(landscape.SecondBand), Show(RECT{0, 56, 72, 72}));

    const auto portrait = LayOutPreview(480, 640, 128, 128);
    EXPECT_EQ(Show(portrait.FirstBand), Show(RECT{0, 0, 16, 128}));
    EXPECT_EQ(Show(portrait.SecondBand), Show(RECT{112, 0, 128, 128}));

    // A square picture leaves zero-width bands at the left and right edges rather than none.
    const auto square = LayOutPreview(9, 9, 48, 48);
    EXPECT_EQ(Show(square.FirstBand), Show(RECT{0, 0, 0, 48}));
    EXPECT_EQ(Show(square.SecondBand), Show(RECT{48, 0, 48, 48}));
}

// ---- painting ---------------------------------------------------------------------

// Painted over the whole surface first, so that a pixel the paint did not touch shows.
constexpr COLORREF kSentinel = RGB(0x5A, 0xA5, 0x3C);
// Differs from the sentinel, so a band left unpainted cannot pass as background.
constexpr COLORREF kBackground = RGB(0x12, 0x34, 0x56);

// A different colour at every pixel of pictures up to 256 x 256, none of them white.
COLORREF PictureColour(int x, int y)
{
    return RGB(static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y), 0x80);
}

using PictureMaker = std::function<std::unique_ptr<TRasterBitmap>(int width, int height)>;

// A 24-bit picture in memory, its rows written through ScanLine.
std::unique_ptr<TRasterBitmap> InMemory(int width, int height)
{
    auto bitmap = TRasterBitmap::CreateIndependentBitmap(width, height, picture::rf24Bit);
    for (int y = 0; y < height; ++y) {
        // Rows are written through ScanLine, and each pixel's three bytes go blue first, then
        // green, then red.
        std::uint8_t* row = bitmap->ScanLine(y);
        for (int x = 0; x < width; ++x) {
            const COLORREF c = PictureColour(x, y);
            row[3 * x] = platform::GetBValue(c);
            row[3 * x + 1] = platform::GetGValue(c);
            row[3 * x + 2] = platform::GetRValue(c);
        }
    }
    return bitmap;
}

// A device-dependent picture (the kind a capture or an ICO gives), painted through WritePixel.
std::unique_ptr<TRasterBitmap> OnDevice(int width, int height)
{
    auto bitmap = TRasterBitmap::CreateDeviceBitmap(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            bitmap->WritePixel(x, y, PictureColour(x, y));
    return bitmap;
}

// A device bitmap of the display depth with a memory context, the target of a paint.
class Surface {
public:
    // The surface is filled with the sentinel before any paint, and every test compares against a
    // grid that expects the sentinel wherever the paint must not reach.
    Surface(int width, int height)
        : width_(width), height_(height), bitmap_(gdi_test::MakeDeviceBitmap(width, height)), dc_(bitmap_)
    {
        gdi_test::WritePixels(dc_, gdi_test::Filled(width, height, kSentinel));
    }
    platform::HDC Dc() const { return dc_; }
    Grid Pixels() const { return gdi_test::ReadPixels(dc_, width_, height_); }

private:
    int width_, height_;
    gdi_test::Bitmap bitmap_;
    // Declared after bitmap_, so the bitmap exists when the context selects it and outlives the
    // context.
    MemDC dc_;
};

// What the paint must give: `outside` beyond the client rectangle, the picture
// sampled by the nearest-neighbour rule inside `fitted`, the background elsewhere.
// The source of destination pixel i of a span of w is floor((2i + 1) * W / (2w)).
Grid Expected(int surfaceWidth, int surfaceHeight, const RECT& client, const RECT& fitted, int width, int height,
              COLORREF background, COLORREF outside = kSentinel)
{
    // Every pixel starts as `outside`, and only those inside the client rectangle are overwritten
    // below.
    Grid grid(surfaceHeight, std::vector<Px>(surfaceWidth, Px(outside)));
    const int w = fitted.right - fitted.left, h = fitted.bottom - fitted.top;
    for (int y = client.top; y < client.bottom; ++y) {
        for (int x = client.left; x < client.right; ++x) {
            // `fitted` is relative to the client, so i and j count from the picture's top-left
            // corner. For a 100-wide picture in 32 columns, i = 0 takes source column floor(100 /
            // 64) = 1 and i = 31 takes floor(6300 / 64) = 98.
            const int i = x - client.left - fitted.left, j = y - client.top - fitted.top;
            if (i >= 0 && i < w && j >= 0 && j < h)
                grid[y][x] = PictureColour((2 * i + 1) * width / (2 * w), (2 * j + 1) * height / (2 * h));
            else
                grid[y][x] = background;
        }
    }
    return grid;
}

// The first few pixels that differ, as "x,y: got #..., want #...".
std::vector<std::string> Differences(const Grid& got, const Grid& want)
{
    std::vector<std::string> out;
    // Stops at 8 differences to keep the failure short. `got.at` throws when the grids differ in
    // size instead of reading past the end.
    for (std::size_t y = 0; y < want.size() && out.size() < 8; ++y) {
        for (std::size_t x = 0; x < want[y].size() && out.size() < 8; ++x) {
            if (!(got.at(y).at(x) == want[y][x])) {
                std::ostringstream line;
                line << x << "," << y << ": got " << ::testing::PrintToString(got[y][x]) << ", want "
                     << ::testing::PrintToString(want[y][x]);
                out.push_back(line.str());
            }
        }
    }
    return out;
}

struct Storage {
    const char* name;
    PictureMaker make;
};
// Every paint case runs once for each kind of storage, since the two are written differently and
// may be painted differently.
const Storage kStorages[] = {{"in memory", InMemory}, {"device bitmap", OnDevice}};

struct PaintCase {
    const char* what;
    int width, height, size;
    RECT fitted;
};

TEST(PaintPreview, FillsTheBandsAndSamplesThePictureIntoTheFittedRectangle)
{
    // For 3 x 2 at 7: t = 14 / 3 = 4.67 gives 5 rows with 1-row bands. Source rows are then 0, 0,
    // 1, 1, 1 and source columns 0, 0, 1, 1, 1, 2, 2, so some rows and columns repeat.
    const PaintCase cases[] = {
        {"200 x 100 at 64: rows 16..47", 200, 100, 64, {0, 16, 64, 48}},
        {"100 x 200 at 64: columns 16..47", 100, 200, 64, {16, 0, 48, 64}},
        {"192 x 108 at 72: rows 16..55", 192, 108, 72, {0, 16, 72, 56}},
        {"100 x 33 at 32: 12 rows for 33", 100, 33, 32, {0, 10, 32, 22}},
        {"3 x 2 at 7: rows and columns repeated", 3, 2, 7, {0, 1, 7, 6}},
        {"a square picture fills all", 13, 13, 16, {0, 0, 16, 16}},
        {"500 x 1 at 48: the line in rows 23 and 24", 500, 1, 48, {0, 23, 48, 25}},
        {"400 x 10 at 16: rows 7 and 8", 400, 10, 16, {0, 7, 16, 9}},
        {"10 x 400 at 15: column 7", 10, 400, 15, {7, 0, 8, 15}},
    };
    for (const Storage& storage : kStorages) {
        for (const PaintCase& c : cases) {
            SCOPED_TRACE(std::string(storage.name) + ", " + c.what);
            auto picture = storage.make(c.width, c.height);
            // An empty picture would be painted all background, which must not pass for a fitted
            // one.
            ASSERT_FALSE(picture->IsEmpty());
            Surface surface(c.size, c.size);
            const RECT client{0, 0, c.size, c.size};

            PaintPreview(surface.Dc(), client, *picture, kBackground);

            EXPECT_THAT(Differences(surface.Pixels(),
                                    Expected(c.size, c.size, client, c.fitted, c.width, c.height, kBackground)),
                        IsEmpty());
        }
    }
}

TEST(PaintPreview, AnEmptyPictureFillsTheWholeClientWithTheBackground)
{
    struct Case {
        const char* what;
        std::unique_ptr<TRasterBitmap> picture;
    };
    // Zero width and height, zero width with 5 rows, and never sized: each counts as empty.
    Case cases[] = {
        {"empty device bitmap", TRasterBitmap::CreateDeviceBitmap(0, 0)},
        {"empty bitmap in memory", TRasterBitmap::CreateIndependentBitmap(0, 5, picture::rf24Bit)},
        {"default-constructed", std::make_unique<TRasterBitmap>()},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        Surface surface(24, 24);
        PaintPreview(surface.Dc(), RECT{0, 0, 24, 24}, *c.picture, kBackground);
        EXPECT_EQ(surface.Pixels(), gdi_test::Filled(24, 24, kBackground));
    }
}

TEST(PaintPreview, ABackgroundWithTheTopBitSetIsASystemColour)
{
    Surface surface(8, 8);
    auto empty = TRasterBitmap::CreateDeviceBitmap(0, 0);
    PaintPreview(surface.Dc(), RECT{0, 0, 8, 8}, *empty, 0x80000000u | platform::COLOR_BTNFACE);
    // An empty picture leaves the whole client to the background, so every pixel shows the
    // resolved system colour.
    EXPECT_EQ(surface.Pixels(), gdi_test::Filled(8, 8, RGB(0xF0, 0xF0, 0xF0)));
}

TEST(PaintPreview, PaintsOnlyInsideAClientRectangleAwayFromTheOrigin)
{
    // The client sits at (5, 3). Expected adds that offset to the fitted rectangle and leaves the
    // sentinel outside the client.
    const RECT client{5, 3, 5 + 32, 3 + 32};
    auto picture = InMemory(100, 33);
    Surface surface(40, 40);

    PaintPreview(surface.Dc(), client, *picture, kBackground);

    EXPECT_THAT(Differences(surface.Pixels(), Expected(40, 40, client, {0, 10, 32, 22}, 100, 33, kBackground)),
                IsEmpty());
}

TEST(PaintPreview, SetsColorOnColorAndSamplesWhateverModeTheContextHad)
{
    // Whatever stretch mode the context had, the paint is expected to leave COLORONCOLOR set and
    // the same nearest-neighbour pixels as the other tests.
    for (const int mode : {platform::BLACKONWHITE, platform::WHITEONBLACK, platform::HALFTONE}) {
        SCOPED_TRACE(mode);
        auto picture = OnDevice(200, 100);
        Surface surface(64, 64);
        platform::SetStretchBltMode(surface.Dc(), mode);

        PaintPreview(surface.Dc(), RECT{0, 0, 64, 64}, *picture, kBackground);

        EXPECT_EQ(platform::GetStretchBltMode(surface.Dc()), platform::COLORONCOLOR);
        EXPECT_THAT(
            Differences(surface.Pixels(), Expected(64, 64, {0, 0, 64, 64}, {0, 16, 64, 48}, 200, 100, kBackground)),
            IsEmpty());
    }
}

TEST(PaintPreview, LeavesThePictureAsItWas)
{
    auto picture = InMemory(7, 5);
    Surface surface(16, 16);
    PaintPreview(surface.Dc(), RECT{0, 0, 16, 16}, *picture, kBackground);

    // Both the size and every pixel must be unchanged after the paint.
    ASSERT_EQ(picture->Width(), 7);
    ASSERT_EQ(picture->Height(), 5);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x)
            EXPECT_EQ(picture->ReadPixel(x, y), PictureColour(x, y)) << x << "," << y;
}

} // namespace
