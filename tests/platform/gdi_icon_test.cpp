// Icons of the raster layer: the icon's own copies of its images, the alpha it
// gives plain 32-bit colour images, drawing (AND/XOR, alpha blending,
// monochrome icons, stretching), copies of icons and checked handles.

#include "platform/gdi_scope.h"
#include "tests/support/gdi_test_helpers.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using namespace platform;
using namespace gdi_test;

// Checks CreateIconIndirect, GetIconInfo, DrawIconEx, CopyImage and DestroyIcon against images
// built in memory, along with the HeldIcon holder. Mask and Colour build the two input bitmaps,
// MakeIcon joins them with a zero hotspot, and Icon destroys the result at the end of its scope.
// DrawOver draws an icon on a fresh surface filled with one colour and returns the pixels, so each
// expectation is a grid built from the icon's pixels and that background. IconImages takes
// ownership of the bitmaps GetIconInfo returns. Raw32 reads a bitmap's 32-bit pixels with the
// fourth byte kept, so alpha can be checked.
const COLORREF kRed = RGB(255, 0, 0);
const COLORREF kGreen = RGB(0, 255, 0);
const COLORREF kBlue = RGB(0, 0, 255);
const COLORREF kBackground = RGB(0x12, 0x34, 0x56);
// The per-channel complement of kBackground (0x12 ^ 0xFF = 0xED and so on), which is what an XOR
// with white gives.
const COLORREF kBackgroundInverted = RGB(0xED, 0xCB, 0xA9);

// Owns an icon and destroys it at the end of its scope.
class Icon {
public:
    // Null by default, as when making the icon failed.
    explicit Icon(HICON handle = {}) : handle_(handle) {}
    ~Icon()
    {
        // A null handle is never destroyed.
        if (handle_)
            DestroyIcon(handle_);
    }
    // Not copyable, so only one Icon destroys a given handle.
    Icon(const Icon&) = delete;
    Icon& operator=(const Icon&) = delete;
    HICON get() const { return handle_; }
    // Lets an Icon go straight to calls that take an HICON.
    operator HICON() const { return handle_; } // NOLINT
    // False when creation failed, which the tests check with ASSERT_TRUE and EXPECT_FALSE.
    explicit operator bool() const { return static_cast<bool>(handle_); }

private:
    HICON handle_;
};

// A monochrome mask from rows of '0' and '1' (1 = transparent, or XOR white in a lower half).
HBITMAP Mask(const std::vector<std::string>& rows)
{
    // Width comes from the first row, so every row must be that long.
    const int width = static_cast<int>(rows[0].size()), height = static_cast<int>(rows.size());
    const HBITMAP mask = MakeMonoBitmap(width, height);
    Grid bits(static_cast<std::size_t>(height), std::vector<Px>(static_cast<std::size_t>(width)));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            bits[y][x] = rows[y][x] == '1' ? kWhite : kBlack;
    WritePixels(mask, bits);
    return mask;
}

HBITMAP Colour(const Grid& pixels)
{
    // A device bitmap, so it takes the current display depth.
    const HBITMAP colour = MakeDeviceBitmap(static_cast<int>(pixels[0].size()), static_cast<int>(pixels.size()));
    WritePixels(colour, pixels);
    return colour;
}

HICON MakeIcon(HBITMAP colour, HBITMAP mask)
{
    // Fields in order: an icon rather than a cursor, hotspot 0, 0, then mask and colour. A null
    // colour image makes a monochrome icon whose mask holds both halves.
    const ICONINFO info{true, 0, 0, mask, colour};
    return CreateIconIndirect(&info);
}

// The icon drawn with DrawIconEx over a `width` x `height` surface of `background`.
Grid DrawOver(HICON icon, int width, int height, COLORREF background, int x = 0, int y = 0, int drawWidth = 0,
              int drawHeight = 0, unsigned flags = DI_NORMAL)
{
    // A new surface on each call, so nothing from an earlier draw is left.
    Bitmap surface(MakeDeviceBitmap(width, height));
    WritePixels(surface, Filled(width, height, background));
    {
        MemDC dc(surface);
        // A draw width or height of 0 keeps the icon's own size; every caller requires the call to
        // succeed.
        EXPECT_TRUE(DrawIconEx(dc, x, y, icon, drawWidth, drawHeight, 0, {}, flags));
    }
    return ReadPixels(surface);
}

// The 32-bit pixels of a bitmap with their fourth bytes, through a top-down 32-bit DIB.
std::vector<std::vector<std::uint32_t>> Raw32(HBITMAP bitmap)
{
    const BITMAP bm = ObjectOf(bitmap);
    // The negative height makes the DIB top-down, so view row y is bitmap row y.
    Dib dib(kDib32, bm.bmWidth, -bm.bmHeight);
    {
        // A memory DC with no bitmap, only there to give GetDIBits a DC.
        MemDC dc;
        EXPECT_EQ(GetDIBits(dc, bitmap, 0, static_cast<unsigned>(bm.bmHeight), dib.data.data(), &dib.info,
                            DIB_RGB_COLORS),
                  bm.bmHeight);
    }
    std::vector<std::vector<std::uint32_t>> raw(static_cast<std::size_t>(bm.bmHeight));
    for (int y = 0; y < bm.bmHeight; ++y)
        for (int x = 0; x < bm.bmWidth; ++x)
            raw[y].push_back(dib.View().Raw(x, y));
    return raw;
}

// The images GetIconInfo hands out, deleted at the end of the scope.
struct IconImages {
    explicit IconImages(HICON icon)
    {
        // Zeroed so that a failed call leaves null handles for the owners below.
        ICONINFO info{};
        ok = GetIconInfo(icon, &info);
        fIcon = info.fIcon;
        hotspot = {info.xHotspot, info.yHotspot};
        // The handles go to Bitmap owners; a monochrome icon's missing colour image becomes an
        // empty owner.
        colour = std::make_unique<Bitmap>(info.hbmColor);
        mask = std::make_unique<Bitmap>(info.hbmMask);
    }
    bool ok = false;
    bool fIcon = false;
    // Hotspot as x, y.
    std::pair<std::uint32_t, std::uint32_t> hotspot;
    std::unique_ptr<Bitmap> colour, mask;
};

// The top byte of a 0xAARRGGBB value, so 0x80FF0000 gives 0x80.
std::uint32_t AlphaOf(std::uint32_t pixel) { return pixel >> 24; }

bool IsBitmap(HBITMAP handle)
{
    BITMAP bm{};
    // GetObject returns 0 for a handle that no longer names a bitmap, which is how the tests see a
    // deletion.
    return GetObject(handle, &bm) != 0;
}

TEST(GdiIcon, KeepsItsOwnCopiesOfTheImages)
{
    Bitmap colour(Colour({{kRed, kGreen}}));
    Bitmap mask(Mask({"00"}));
    Icon icon(MakeIcon(colour, mask));
    ASSERT_TRUE(icon);

    // Whatever the caller does to its images afterwards, the icon keeps what it was given.
    WritePixels(colour, {{kBlue, kBlue}});
    WritePixels(mask, {{kWhite, kWhite}});
    EXPECT_EQ(DrawOver(icon, 2, 1, kBackground), (Grid{{kRed, kGreen}}));

    const HBITMAP colourHandle = colour.get(), maskHandle = mask.get();
    // The caller's images are deleted outright, yet the icon still draws from its own copies.
    ASSERT_TRUE(DeleteObject(colourHandle));
    ASSERT_TRUE(DeleteObject(maskHandle));
    EXPECT_EQ(DrawOver(icon, 2, 1, kBackground), (Grid{{kRed, kGreen}}));
    // The deletion took effect: the old handle is no longer a bitmap.
    EXPECT_FALSE(IsBitmap(colourHandle));
}

TEST(GdiIcon, GetIconInfoHandsOutFreshCopiesTheCallerDeletes)
{
    Bitmap colour(Colour({{kRed, kGreen, kBlue}, {kBlack, kWhite, kRed}}));
    Bitmap mask(Mask({"010", "001"}));
    Icon icon(MakeIcon(colour, mask));
    ASSERT_TRUE(icon);

    HBITMAP firstColour, firstMask;
    {
        IconImages images(icon);
        ASSERT_TRUE(images.ok);
        EXPECT_TRUE(images.fIcon);
        // The zero hotspot MakeIcon gave.
        EXPECT_EQ(images.hotspot, (std::pair<std::uint32_t, std::uint32_t>{0, 0}));
        firstColour = images.colour->get();
        firstMask = images.mask->get();
        // Each call hands out new bitmaps, not the ones the icon was made from.
        EXPECT_NE(firstColour, colour.get());
        EXPECT_NE(firstMask, mask.get());

        const BITMAP c = ObjectOf(*images.colour), m = ObjectOf(*images.mask);
        EXPECT_EQ(std::pair(c.bmWidth, c.bmHeight), std::pair(3, 2));
        // At the default display depth the colour copy is 32 bits, while the mask stays at 1 bit.
        EXPECT_EQ(c.bmBitsPixel, 32);
        EXPECT_EQ(std::pair(m.bmWidth, m.bmHeight), std::pair(3, 2));
        EXPECT_EQ(m.bmBitsPixel, 1);
        // Rows "010" and "001", with '1' reading white.
        EXPECT_EQ(ReadPixels(*images.mask), (Grid{{kBlack, kWhite, kBlack}, {kBlack, kBlack, kWhite}}));
        EXPECT_EQ(ReadPixels(*images.colour), (Grid{{kRed, kGreen, kBlue}, {kBlack, kWhite, kRed}}));
        // Spoiling the copies does not reach the icon.
        WritePixels(*images.colour, Filled(3, 2, kBlue));
        WritePixels(*images.mask, Filled(3, 2, kBlack));
    }
    EXPECT_FALSE(IsBitmap(firstColour)) << "the copies were deleted";
    EXPECT_FALSE(IsBitmap(firstMask));

    IconImages again(icon);
    ASSERT_TRUE(again.ok);
    // A second call makes new handles again, and its pixels show the writes to the first copies
    // never reached the icon.
    EXPECT_NE(again.colour->get(), firstColour);
    EXPECT_EQ(ReadPixels(*again.mask), (Grid{{kBlack, kWhite, kBlack}, {kBlack, kBlack, kWhite}}));
    EXPECT_EQ(ReadPixels(*again.colour), (Grid{{kRed, kGreen, kBlue}, {kBlack, kWhite, kRed}}));
}

TEST(GdiIcon, ColourImageComesAtTheDisplayDepth)
{
    for (const int depth : {16, 24, 32}) {
        SCOPED_TRACE(depth);
        DisplayDepth display(depth);
        // The source is a 24-bit section, yet the copy handed out takes the display depth.
        Section colour(kDib24, 2, 2);
        WritePixels(colour, {{kRed, kBlack}, {kWhite, kBlue}});
        Bitmap mask(Mask({"01", "10"}));
        Icon icon(MakeIcon(colour, mask));
        ASSERT_TRUE(icon);
        IconImages images(icon);
        ASSERT_TRUE(images.ok);
        EXPECT_EQ(ObjectOf(*images.colour).bmBitsPixel, depth);
        EXPECT_EQ(ObjectOf(*images.mask).bmBitsPixel, 1);
        EXPECT_EQ(ReadPixels(*images.colour), (Grid{{kRed, kBlack}, {kWhite, kBlue}}));
    }
}

TEST(GdiIcon, CreateIconIndirectRefusesIncompleteOrMismatchedImages)
{
    Bitmap colour3x2(Colour(Filled(3, 2, kRed)));
    Bitmap mask3x2(Mask({"000", "000"}));
    Bitmap mask3x3(Mask({"000", "000", "000"}));
    Bitmap mask2x2(Mask({"00", "00"}));
    Bitmap mask3x1(Mask({"000"}));
    Bitmap deleted(Colour(Filled(3, 2, kRed)));
    const HBITMAP gone = deleted.get();
    // Deleted before use, so its handle is stale in both slots below.
    DeleteObject(gone);

    // Each case lacks an image or pairs two that do not fit. A monochrome icon's single mask must
    // split into an upper and a lower half, which a one-row mask cannot.
    const struct {
        const char* name;
        HBITMAP colour;
        HBITMAP mask;
    } cases[] = {
        {"no mask", colour3x2, {}},
        {"no images", {}, {}},
        {"mask taller than the colour image", colour3x2, mask3x3},
        {"mask narrower than the colour image", colour3x2, mask2x2},
        {"deleted colour image", gone, mask3x2},
        {"deleted mask", colour3x2, gone},
        {"monochrome icon with a one-row mask", {}, mask3x1},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        Icon icon(MakeIcon(k.colour, k.mask));
        EXPECT_FALSE(icon);
    }
    // A null ICONINFO fails as well.
    EXPECT_FALSE(CreateIconIndirect(nullptr));
    // The matching 3 x 2 pair succeeds, so each failure above comes from its own defect.
    EXPECT_TRUE(Icon(MakeIcon(colour3x2, mask3x2)));
}

// A 2 x 2 32-bit section with the given raw pixels (fourth byte included).
struct Raw32Section {
    // SetRaw writes all four bytes, so each case sets its own fourth byte.
    explicit Raw32Section(const std::vector<std::vector<std::uint32_t>>& raw) : section(kDib32, 2, 2)
    {
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 2; ++x)
                section.View().SetRaw(x, y, raw[y][x]);
    }
    Section section;
};

TEST(GdiIcon, ColourImageAlphaComesFromTheMaskUnlessTheImageHasIts)
{
    using Raw = std::vector<std::vector<std::uint32_t>>;
    // raw fills a 32-bit section and mask builds the mask; icon is what the icon's own colour copy
    // must hold.
    const struct {
        const char* what;
        Raw raw;
        std::vector<std::string> mask;
        Raw icon;
    } cases[] = {
        // Opaque where the mask is 0, transparent where it is 1; colours untouched.
        {"a plain image gets alpha from the mask",
         {{0x00FF0000, 0x0000FF00}, {0x00000000, 0x000000FF}},
         {"01", "10"},
         {{0xFFFF0000, 0x0000FF00}, {0x00000000, 0xFF0000FF}}},
        // A single non-zero fourth byte means the image carries alpha: every byte stays as it was.
        {"an image with alpha keeps it",
         {{0x80FF0000, 0x0000FF00}, {0x00000000, 0x000000FF}},
         {"00", "00"},
         {{0x80FF0000, 0x0000FF00}, {0x00000000, 0x000000FF}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Raw32Section colour(c.raw);
        Bitmap mask(Mask(c.mask));
        Icon icon(MakeIcon(colour.section, mask));
        ASSERT_TRUE(icon);

        IconImages images(icon);
        ASSERT_TRUE(images.ok);
        // Read through Raw32, since alpha lives in the fourth byte.
        EXPECT_EQ(Raw32(*images.colour), c.icon);
        // The caller's image keeps its fourth bytes.
        EXPECT_EQ(colour.section.View().Raw(0, 0), c.raw[0][0]);
    }
}

TEST(GdiIcon, NoAlphaBelowThirtyTwoBitsPerPixel)
{
    DisplayDepth display(24);
    // Every pixel has fourth byte 0x80, which a 24-bit display cannot keep. Pixel (1, 0) has mask
    // 1 and is green, so background 0x12, 0x34, 0x56 XOR 0x00, 0xFF, 0x00 gives 0x12, 0xCB, 0x56.
    Raw32Section colour({{0x80FF0000, 0x8000FF00}, {0x80000000, 0x800000FF}});
    Bitmap mask(Mask({"01", "00"}));
    Icon icon(MakeIcon(colour.section, mask));
    ASSERT_TRUE(icon);
    // No fourth byte to blend by: the mask decides, the colour is XORed where it is 1.
    EXPECT_EQ(DrawOver(icon, 2, 2, kBackground), (Grid{{kRed, RGB(0x12, 0xCB, 0x56)}, {kBlack, kBlue}}));
}

TEST(GdiIcon, DrawsByAndMaskThenXorColour)
{
    // Without alpha (24-bit display): destination AND mask, then XOR colour.
    DisplayDepth display(24);
    Bitmap colour(Colour({{kRed, kBlack, kWhite, RGB(0x10, 0x20, 0x30)}}));
    Bitmap mask(Mask({"0111"}));
    Icon icon(MakeIcon(colour, mask));
    ASSERT_TRUE(icon);
    for (const COLORREF background : {kBackground, kWhite, kBlack}) {
        SCOPED_TRACE(testing::PrintToString(Px(background)));
        // Under mask 1, white inverts the background and any other colour is XORed into it, so on
        // white RGB(0x10, 0x20, 0x30) gives RGB(0xEF, 0xDF, 0xCF). Black under mask 1 leaves the
        // background, and mask 0 shows the colour unchanged.
        const COLORREF inverted = background ^ 0xFFFFFF;
        const COLORREF xored = background ^ RGB(0x10, 0x20, 0x30);
        EXPECT_EQ(DrawOver(icon, 4, 1, background), (Grid{{kRed, background, inverted, xored}}));
    }
}

TEST(GdiIcon, PlainThirtyTwoBitIconDrawsTransparentPixelsAsBackground)
{
    // At 32 bits the alpha made from the mask decides: opaque pixels show their
    // colour, transparent ones leave the destination alone whatever their colour.
    Bitmap colour(Colour({{kRed, kBlack, kGreen}}));
    Bitmap mask(Mask({"011"}));
    Icon icon(MakeIcon(colour, mask));
    ASSERT_TRUE(icon);
    // Black and green both sit under mask 1 and both leave the background, where at 24 bits green
    // would have been XORed in.
    EXPECT_EQ(DrawOver(icon, 3, 1, kBackground), (Grid{{kRed, kBackground, kBackground}}));
}

TEST(GdiIcon, BlendsAlphaRoundingToNearestAndIgnoresTheMask)
{
    // Per channel (c * a + d * (255 - a) + 127) / 255.
    const struct {
        // 0x400A0A0A over 250 gives (10 * 64 + 250 * 191 + 127) / 255 = 48517 / 255 = 190 per
        // channel; pixel is 0xAARRGGBB.
        std::uint32_t pixel;
        COLORREF background;
        COLORREF expected;
    } cases[] = {
        {0xFF0000FF, kWhite, kBlue},                       // opaque, though the mask says transparent
        {0x00FF0000, kBackground, kBackground},            // fully transparent
        {0x80FF0000, kBlack, RGB(128, 0, 0)},              // 255 * 128 / 255
        {0x400A0A0A, RGB(250, 250, 250), RGB(190, 190, 190)}, // 189.76 rounds up
        {0x01FFFFFF, kBlack, RGB(1, 1, 1)},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << k.pixel);
        Section colour(kDib32, 1, 1);
        colour.View().SetRaw(0, 0, k.pixel);
        // The mask is all '1', so any colour that shows came from alpha and not from the mask.
        Bitmap mask(Mask({"1"}));
        Icon icon(MakeIcon(colour, mask));
        ASSERT_TRUE(icon);
        EXPECT_EQ(DrawOver(icon, 1, 1, k.background), (Grid{{k.expected}}));
    }
}

TEST(GdiIcon, DrawingLeavesTheFourthByteZero)
{
    Section colour(kDib32, 2, 1);
    colour.View().SetRaw(0, 0, 0xFF112233);
    colour.View().SetRaw(1, 0, 0x80112233);
    Bitmap mask(Mask({"00"}));
    Icon icon(MakeIcon(colour, mask));
    Bitmap surface(MakeDeviceBitmap(2, 1));
    {
        MemDC dc(surface);
        ASSERT_TRUE(DrawIconEx(dc, 0, 0, icon, 0, 0, 0, {}, DI_NORMAL));
    }
    const auto drawn = Raw32(surface);
    // The opaque pixel is copied with its fourth byte cleared.
    EXPECT_EQ(drawn[0][0], 0x00112233u);
    // At half alpha the drawn colour is a blend with the surface, so only its fourth byte is
    // checked.
    EXPECT_EQ(AlphaOf(drawn[0][1]), 0u);
}

TEST(GdiIcon, MonochromeIconAndsWithUpperHalfAndXorsWithLowerHalf)
{
    // The upper half is the AND row 0011 and the lower half the XOR row 0101. AND 0 with XOR 0
    // gives black, 0 with 1 white, 1 with 0 the background, and 1 with 1 its inverse.
    Bitmap mask(Mask({"0011", "0101"}));
    Icon icon(MakeIcon({}, mask));
    ASSERT_TRUE(icon);
    EXPECT_EQ(DrawOver(icon, 4, 1, kBackground), (Grid{{kBlack, kWhite, kBackground, kBackgroundInverted}}));

    IconImages images(icon);
    ASSERT_TRUE(images.ok);
    // A monochrome icon has no colour image.
    EXPECT_FALSE(*images.colour);
    const BITMAP m = ObjectOf(*images.mask);
    EXPECT_EQ(std::pair(m.bmWidth, m.bmHeight), std::pair(4, 2)) << "the mask is twice as tall as the icon";
    EXPECT_EQ(ReadPixels(*images.mask), (Grid{{kBlack, kBlack, kWhite, kWhite}, {kBlack, kWhite, kBlack, kWhite}}));
}

TEST(GdiIcon, DrawIconExStretchesByNearestNeighbourAndClips)
{
    DisplayDepth display(24);
    Bitmap colour(Colour({{kRed, kGreen}, {kBlue, kBlack}}));
    Bitmap mask(Mask({"00", "01"}));
    Icon icon(MakeIcon(colour, mask));
    ASSERT_TRUE(icon);
    // Rows map 2 onto 3 by the same rule, floor((2j + 1) * 2 / 6) = 0, 1, 1. The blue row is
    // therefore drawn twice, and the masked corner leaves three background pixels in each lower
    // row.
    const COLORREF o = kBackground;
    // 2 columns onto 5: source column floor((2i + 1) * 2 / 10) = 0, 0, 1, 1, 1.
    EXPECT_EQ(DrawOver(icon, 6, 3, o, 1, 0, 5, 3),
              (Grid{{o, kRed, kRed, kGreen, kGreen, kGreen},
                    {o, kBlue, kBlue, o, o, o},
                    {o, kBlue, kBlue, o, o, o}}));
    // Size 0 is the icon's own size; what falls off the surface is dropped.
    EXPECT_EQ(DrawOver(icon, 2, 2, o, 1, -1), (Grid{{o, kBlue}, {o, o}}));
}

TEST(GdiIcon, MaskOrImageAlone)
{
    DisplayDepth display(24);
    Bitmap colour(Colour({{kRed, kGreen}}));
    Bitmap mask(Mask({"01"}));
    Icon icon(MakeIcon(colour, mask));
    ASSERT_TRUE(icon);
    // DI_MASK draws only the mask, with 0 as black and 1 as white.
    EXPECT_EQ(DrawOver(icon, 2, 1, kBackground, 0, 0, 0, 0, DI_MASK), (Grid{{kBlack, kWhite}}));
    // DI_IMAGE draws only the colour, so green shows even though its mask bit is 1.
    EXPECT_EQ(DrawOver(icon, 2, 1, kBackground, 0, 0, 0, 0, DI_IMAGE), (Grid{{kRed, kGreen}}));

    Bitmap surface(MakeDeviceBitmap(2, 1));
    MemDC dc(surface);
    // With no draw flags there is nothing to draw, and the call fails.
    EXPECT_FALSE(DrawIconEx(dc, 0, 0, icon, 0, 0, 0, {}, 0));
}

TEST(GdiIcon, CopyImageMakesAnIndependentIconStretchedOnRequest)
{
    Bitmap colour(Colour({{kRed, kGreen}, {kBlue, kBlack}}));
    Bitmap mask(Mask({"00", "01"}));
    HICON original = MakeIcon(colour, mask);
    ASSERT_TRUE(original);
    // A width and height of 0 keep the 2 x 2 size, while 4 x 2 doubles only the width.
    Icon same(CopyImage(original, IMAGE_ICON, 0, 0, LR_DEFAULTCOLOR));
    Icon bigger(CopyImage(original, IMAGE_ICON, 4, 2, LR_DEFAULTCOLOR));
    ASSERT_TRUE(same);
    ASSERT_TRUE(bigger);
    EXPECT_NE(same.get(), original);
    // The original is destroyed before the copies are drawn, so the copies must hold their own
    // images.
    ASSERT_TRUE(DestroyIcon(original));

    const COLORREF o = kBackground;
    EXPECT_EQ(DrawOver(same, 2, 2, o), (Grid{{kRed, kGreen}, {kBlue, o}}));
    // Each column is doubled, and the masked black pixel of the bottom row becomes two background
    // pixels.
    EXPECT_EQ(DrawOver(bigger, 4, 2, o), (Grid{{kRed, kRed, kGreen, kGreen}, {kBlue, kBlue, o, o}}));
    IconImages images(bigger);
    ASSERT_TRUE(images.ok);
    EXPECT_EQ(ObjectOf(*images.mask).bmWidth, 4);
    EXPECT_EQ(ObjectOf(*images.colour).bmHeight, 2);
}

TEST(GdiIcon, CopyOfAMonochromeIconStretchesBothHalves)
{
    Bitmap mask(Mask({"01", "10"})); // a 2 x 1 icon: AND 0 1, XOR 1 0
    Icon icon(MakeIcon({}, mask));
    // A copy of height 2 needs a mask of 4 rows, with each half stretched from 1 row to 2 and from
    // 2 columns to 4.
    Icon copy(CopyImage(icon, IMAGE_ICON, 4, 2, LR_DEFAULTCOLOR));
    ASSERT_TRUE(copy);
    IconImages images(copy);
    ASSERT_TRUE(images.ok);
    EXPECT_EQ(ReadPixels(*images.mask), (Grid{{kBlack, kBlack, kWhite, kWhite},
                                              {kBlack, kBlack, kWhite, kWhite},
                                              {kWhite, kWhite, kBlack, kBlack},
                                              {kWhite, kWhite, kBlack, kBlack}}));
    // Only the top row fits the 4 x 1 surface: AND 0 with XOR 1 gives white, and AND 1 with XOR 0
    // gives the background.
    EXPECT_EQ(DrawOver(copy, 4, 1, kBackground), (Grid{{kWhite, kWhite, kBackground, kBackground}}));
}

TEST(GdiIcon, UnknownAndDestroyedHandlesFail)
{
    Bitmap colour(Colour({{kRed}}));
    Bitmap mask(Mask({"0"}));
    const HICON icon = MakeIcon(colour, mask);
    ASSERT_TRUE(icon);
    ASSERT_TRUE(DestroyIcon(icon));

    Bitmap surface(MakeDeviceBitmap(1, 1));
    MemDC dc(surface);
    ICONINFO info{};
    // A destroyed icon, a null one and a live bitmap's id taken as an icon; every icon call must
    // fail on each of them.
    for (const HICON bad : {icon, HICON{}, HICON{colour.get().id}}) {
        SCOPED_TRACE(bad.id);
        EXPECT_FALSE(DestroyIcon(bad));
        EXPECT_FALSE(GetIconInfo(bad, &info));
        EXPECT_FALSE(DrawIconEx(dc, 0, 0, bad, 0, 0, 0, {}, DI_NORMAL));
        EXPECT_FALSE(CopyImage(bad, IMAGE_ICON, 0, 0, LR_DEFAULTCOLOR));
    }
    EXPECT_TRUE(IsBitmap(colour)) << "a bitmap handle is not an icon, and stays a bitmap";

    Icon live(MakeIcon(colour, mask));
    EXPECT_FALSE(DeleteObject(HGDIOBJ{live.get().id})) << "an icon is not deleted as a bitmap";
    EXPECT_FALSE(IsBitmap(HBITMAP{{live.get().id}}));
    // Even a live icon fails with a null DC.
    EXPECT_FALSE(DrawIconEx(HDC{}, 0, 0, live, 0, 0, 0, {}, DI_NORMAL));
    EXPECT_TRUE(GetIconInfo(live, &info));
    // GetIconInfo's copies belong to the caller, so they are deleted here.
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
}

TEST(HeldIcon, DestroysWhatItOwnsAndNeverWhatItShares)
{
    Bitmap colour(Colour({{kRed}}));
    Bitmap mask(Mask({"0"}));
    const HICON owned = MakeIcon(colour, mask), other = MakeIcon(colour, mask);
    Icon lent(MakeIcon(colour, mask));
    {
        HeldIcon held;
        // Hold returns true when it takes a new icon and false for the one it already holds.
        EXPECT_TRUE(held.Hold(owned));
        EXPECT_FALSE(held.Hold(owned)) << "the icon held already";
        EXPECT_TRUE(IsLiveIcon(owned));
        // Holding another icon destroys the owned one it replaces.
        EXPECT_TRUE(held.Hold(other));
        EXPECT_FALSE(IsLiveIcon(owned)) << "an owned icon goes when another is held";

        EXPECT_TRUE(held.Hold(lent));
        EXPECT_FALSE(IsLiveIcon(other));
        // Once marked shared, the icon is also owned by the Icon lent, so the holder must leave it
        // alone.
        held.SetShared(true);
        EXPECT_FALSE(held.Hold(lent));
        EXPECT_TRUE(held.Shared()) << "holding the same icon again keeps the sharing";
        // Clearing a shared icon releases it without destroying it.
        held.Clear();
        EXPECT_TRUE(IsLiveIcon(lent));
        EXPECT_FALSE(held) << "a Clear holds nothing";
        EXPECT_FALSE(held.Shared()) << "a Clear ends the sharing";

        // Held and shared again so that the end of the scope tests the destructor; lent's own Icon
        // destroys the icon afterwards.
        held.Hold(lent);
        held.SetShared(true);
    }
    EXPECT_TRUE(IsLiveIcon(lent)) << "the end of a holder that shares its icon leaves the icon alone";
}

} // namespace
