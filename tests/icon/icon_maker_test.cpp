// The icon maker (pure white transparent, everything else opaque) and the
// icon object's ownership of its handle.

#include "icon/icon_maker.h"
#include "icon/icon_object.h"
#include "picture/raster_bitmap.h"
#include "platform/gdi.h"
#include "tests/support/gdi_test_helpers.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace {

using gdi_test::Bitmap;
using gdi_test::IsLiveIcon;
using gdi_test::DisplayDepth;
using gdi_test::Grid;
using gdi_test::Px;
using icon::MakeIconFromBitmap;
using icon::TIconObject;
using picture::TRasterBitmap;
using platform::COLORREF;
using platform::HICON;
using platform::RGB;

using gdi_test::kWhite;
using gdi_test::kBlack;
const COLORREF kRed = RGB(255, 0, 0);
// Near-white differs from white by one in each channel, which shows that only the exact
// transparent colour is matched.
const COLORREF kNearWhite = RGB(254, 254, 254);

// A picture of `pixels`, as a device bitmap (rfDevice) or in memory in `format`.
std::unique_ptr<TRasterBitmap> Picture(const Grid& pixels, picture::TRasterFormat format = picture::rfDevice)
{
    // A Grid is a list of rows, so the height is the row count and the width is the first row's
    // length, and `pixels` must hold at least one row.
    const int width = static_cast<int>(pixels[0].size()), height = static_cast<int>(pixels.size());
    // rfDevice gives a device bitmap and any other format gives an independent bitmap, so the same
    // cases can run through both kinds of storage.
    auto bitmap = format == picture::rfDevice ? TRasterBitmap::CreateDeviceBitmap(width, height)
                                              : TRasterBitmap::CreateIndependentBitmap(width, height, format);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            bitmap->WritePixel(x, y, pixels[y][x].value);
    return bitmap;
}

// Pixels of the icon's images as GetIconInfo hands them out; the fourth bytes of a 32-bit colour image.
struct IconSeen {
    bool ok = false;
    int maskWidth = 0, maskHeight = 0, colourWidth = 0, colourHeight = 0;
    Grid mask, colour;
    // This is filled only when the colour image is 32 bits per pixel and stays empty otherwise.
    std::vector<std::vector<int>> alpha;
};

IconSeen Inspect(HICON icon)
{
    IconSeen seen;
    platform::ICONINFO info{};
    // On failure `ok` stays false and every other field stays zero or empty, so tests assert `ok`
    // before comparing.
    if (!platform::GetIconInfo(icon, &info))
        return seen;
    // GetIconInfo hands its mask and colour bitmaps to the caller, and here they go to
    // gdi_test::Bitmap.
    Bitmap mask(info.hbmMask), colour(info.hbmColor);
    const platform::BITMAP m = gdi_test::ObjectOf(mask), c = gdi_test::ObjectOf(colour);
    seen.ok = true;
    seen.maskWidth = m.bmWidth;
    seen.maskHeight = m.bmHeight;
    seen.colourWidth = c.bmWidth;
    seen.colourHeight = c.bmHeight;
    seen.mask = gdi_test::ReadPixels(mask);
    seen.colour = gdi_test::ReadPixels(colour);
    if (c.bmBitsPixel == 32) {
        // The negative height requests a top-down DIB, so DIB row y is image row y counted from
        // the top, matching the Grid order.
        gdi_test::Dib dib(gdi_test::kDib32, c.bmWidth, -c.bmHeight);
        gdi_test::MemDC dc;
        platform::GetDIBits(dc, colour, 0, static_cast<unsigned>(c.bmHeight), dib.data.data(), &dib.info,
                            platform::DIB_RGB_COLORS);
        seen.alpha.resize(static_cast<std::size_t>(c.bmHeight));
        for (int y = 0; y < c.bmHeight; ++y)
            for (int x = 0; x < c.bmWidth; ++x)
                seen.alpha[y].push_back(static_cast<int>(dib.View().Raw(x, y) >> 24));
    }
    return seen;
}

// One HICON is held for a test and destroyed when the holder leaves scope. Copying is deleted so a
// handle is never destroyed twice, and the implicit conversion lets the holder be passed straight
// to Inspect.
class Icon {
public:
    explicit Icon(HICON handle) : handle_(handle) {}
    ~Icon() { platform::DestroyIcon(handle_); }
    Icon(const Icon&) = delete;
    Icon& operator=(const Icon&) = delete;
    operator HICON() const { return handle_; } // NOLINT
    explicit operator bool() const { return static_cast<bool>(handle_); }

private:
    HICON handle_;
};

TEST(IconMaker, ExactlyTheTransparentColourBecomesTransparentAndBlack)
{
    const COLORREF w = kWhite, n = kNearWhite, b = kBlack, r = kRed;
    const struct {
        const char* name;
        Grid picture;
        // The colour image is black wherever the mask is transparent, as in "1 x 1 white", whose
        // expected colour is black.
        Grid mask;   // white = 1 = transparent
        Grid colour;
    } cases[] = {
        {"1 x 1 white", {{w}}, {{w}}, {{b}}},
        {"one near-white pixel in white", {{w, w, w}, {w, n, w}}, {{w, w, w}, {w, b, w}}, {{b, b, b}, {b, n, b}}},
        {"black and red stay opaque", {{b, r}, {w, b}}, {{b, b}, {w, b}}, {{b, r}, {b, b}}},
        {"red 254 only is still opaque", {{RGB(254, 255, 255), w}}, {{b, w}}, {{RGB(254, 255, 255), b}}},
    };
    for (const auto format : {picture::rfDevice, picture::rf24Bit, picture::rf32Bit}) {
        for (const auto& k : cases) {
            SCOPED_TRACE(testing::Message() << k.name << ", format " << static_cast<int>(format));
            auto source = Picture(k.picture, format);
            // Release takes the handle out of the returned UniqueIcon so that only this Icon
            // destroys it.
            Icon icon(MakeIconFromBitmap(*source, kWhite).Release());
            ASSERT_TRUE(icon);
            const IconSeen seen = Inspect(icon);
            ASSERT_TRUE(seen.ok);
            EXPECT_EQ(seen.mask, k.mask);
            EXPECT_EQ(seen.colour, k.colour);
        }
    }
}

TEST(IconMaker, AlphaOfTheColourImageAgreesWithTheMask)
{
    auto source = Picture({{kWhite, kRed, kBlack}, {kNearWhite, kWhite, kWhite}});
    Icon icon(MakeIconFromBitmap(*source, kWhite).Release());
    const IconSeen seen = Inspect(icon);
    ASSERT_TRUE(seen.ok);
    // Alpha follows the mask: the first row (white, red, black) gives 0, 255, 255, and near-white
    // in the second row stays opaque at 255.
    EXPECT_EQ(seen.alpha, (std::vector<std::vector<int>>{{0, 255, 255}, {255, 0, 0}}));
}

TEST(IconMaker, OtherDisplayDepthsKeepTheRule)
{
    for (const int depth : {24, 16}) {
        SCOPED_TRACE(depth);
        DisplayDepth display(depth);
        // Held in memory at 24 bits, so near-white stays distinct whatever the display holds.
        auto source = Picture({{kWhite, kNearWhite, kRed}}, picture::rf24Bit);
        Icon icon(MakeIconFromBitmap(*source, kWhite).Release());
        const IconSeen seen = Inspect(icon);
        ASSERT_TRUE(seen.ok);
        EXPECT_EQ(seen.mask, (Grid{{kWhite, kBlack, kBlack}}));
        EXPECT_EQ(seen.colour[0][0], Px(kBlack));
        EXPECT_EQ(seen.colour[0][2], Px(kRed));
    }
}

TEST(IconMaker, OtherTransparentColours)
{
    auto source = Picture({{kRed, kWhite, RGB(0xF0, 0xF0, 0xF0)}});
    // With red as the transparent colour, red turns black in the colour image and white in the
    // mask, while white is now opaque and is kept as it is.
    Icon red(MakeIconFromBitmap(*source, kRed).Release());
    EXPECT_EQ(Inspect(red).mask, (Grid{{kWhite, kBlack, kBlack}}));
    EXPECT_EQ(Inspect(red).colour, (Grid{{kBlack, kWhite, RGB(0xF0, 0xF0, 0xF0)}}));
}

TEST(IconMaker, TakesTheSizeOfThePictureAndLeavesThePictureAlone)
{
    Grid pixels = gdi_test::Filled(40, 20, kWhite);
    // Marking the bottom-right corner (x 39, y 19) shows whether the icon kept the picture's
    // orientation and full 40 by 20 size.
    pixels[19][39] = kRed;
    auto source = Picture(pixels);
    Icon icon(MakeIconFromBitmap(*source, kWhite).Release());
    const IconSeen seen = Inspect(icon);
    ASSERT_TRUE(seen.ok);
    EXPECT_EQ(std::pair(seen.maskWidth, seen.maskHeight), std::pair(40, 20));
    EXPECT_EQ(std::pair(seen.colourWidth, seen.colourHeight), std::pair(40, 20));
    EXPECT_EQ(seen.mask[19][39], Px(kBlack));
    EXPECT_EQ(seen.colour[19][39], Px(kRed));

    EXPECT_EQ(source->ReadPixel(0, 0), kWhite) << "the source is only read";
    EXPECT_EQ(source->ReadPixel(39, 19), kRed);
    EXPECT_EQ(source->Width(), 40);
}

TEST(IconMaker, EmptyPictureGivesNoIcon)
{
    // A zero-sized device bitmap and a default-constructed bitmap both give a UniqueIcon that
    // tests false.
    EXPECT_FALSE(MakeIconFromBitmap(*TRasterBitmap::CreateDeviceBitmap(0, 0), kWhite));
    EXPECT_FALSE(MakeIconFromBitmap(TRasterBitmap(), kWhite));
}

TEST(IconMaker, LargestCaptureIsQuick)
{
    // At 256 by 256 with a red diagonal, the conversion must finish in under two seconds, and
    // (100, 100), which lies on the diagonal, must come out opaque.
    Grid pixels = gdi_test::Filled(256, 256, kWhite);
    for (int i = 0; i < 256; ++i)
        pixels[i][i] = kRed;
    auto source = Picture(pixels);
    const auto start = std::chrono::steady_clock::now();
    Icon icon(MakeIconFromBitmap(*source, kWhite).Release());
    const auto elapsed = std::chrono::steady_clock::now() - start;
    ASSERT_TRUE(icon);
    EXPECT_LT(elapsed, std::chrono::seconds(2));
    EXPECT_EQ(Inspect(icon).mask[100][100], Px(kBlack));
}

TEST(IconObject, StartsEmptyWithSize32)
{
    const auto object = TIconObject::CreateIconObject();
    EXPECT_TRUE(object->IsEmpty());
    EXPECT_EQ(object->Size(), 32);
    EXPECT_FALSE(object->Shared());
}

TEST(IconObject, SetHandleTakesTheIconAndItsMaskWidth)
{
    auto wide = Picture(gdi_test::Filled(40, 20, kRed));
    auto small = Picture(gdi_test::Filled(3, 3, kRed));
    const HICON first = MakeIconFromBitmap(*wide, kWhite).Release();
    const HICON second = MakeIconFromBitmap(*small, kWhite).Release();

    auto object = TIconObject::CreateIconObject();
    object->SetHandle(first);
    EXPECT_EQ(object->Handle(), first);
    EXPECT_EQ(object->Size(), 40);

    // Passing the handle already held must keep it alive rather than destroy it as a previous
    // icon.
    object->SetHandle(first);
    EXPECT_TRUE(IsLiveIcon(first)) << "taking the held icon again keeps it";

    object->SetHandle(second);
    EXPECT_FALSE(IsLiveIcon(first)) << "the previous icon is destroyed";
    EXPECT_EQ(object->Size(), 3);

    // A null handle destroys the held icon and empties the object, but Size keeps reporting the
    // last width, 3.
    object->SetHandle({});
    EXPECT_FALSE(IsLiveIcon(second));
    EXPECT_TRUE(object->IsEmpty());
    EXPECT_EQ(object->Size(), 3) << "an empty object keeps its last size";
}

TEST(IconObject, ReleasesItsIconUnlessShared)
{
    auto picture = Picture({{kRed}});
    const HICON owned = MakeIconFromBitmap(*picture, kWhite).Release();
    // The UniqueIcon keeps ownership of this icon, so it outlives the shared object's Clear.
    const platform::UniqueIcon shared = MakeIconFromBitmap(*picture, kWhite);
    {
        auto object = TIconObject::CreateIconObject();
        object->SetHandle(owned);
    }
    // Destroying an unshared object destroys its icon.
    EXPECT_FALSE(IsLiveIcon(owned));

    auto object = TIconObject::CreateIconObject();
    object->SetHandle(shared.Get());
    // The handle is marked as shared, so Clear drops it without destroying it and also resets the
    // shared flag.
    object->SetShared(true);
    object->Clear();
    EXPECT_TRUE(IsLiveIcon(shared.Get()));
    EXPECT_FALSE(object->Shared()) << "every Clear ends the sharing";
    EXPECT_TRUE(object->IsEmpty());
}

} // namespace
