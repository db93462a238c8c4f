// The read side of the icon object: which image LoadFromStream asks for and
// what it leaves in Size, Handle and Shared; LoadFromFile, ConvertToBitmap and
// Draw; and icons written by our own writer read back as they were made.

#include "icon/ico_writer.h"
#include "icon/icon_maker.h"
#include "icon/icon_object.h"
#include "picture/raster_bitmap.h"
#include "platform/gdi.h"
#include "platform/stream.h"
#include "tests/icon/ico_bytes.h"
#include "tests/support/gdi_test_helpers.h"
#include "tests/support/ico_fixtures.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

using gdi_test::Grid;
using gdi_test::Px;
using icon::TIconObject;
using platform::COLORREF;
using platform::HICON;
using testsupport::Bytes;
using testsupport::IcoFileFixture;
using testsupport::IcoImageFixture;
using testsupport::IconOfWidths;

using gdi_test::kWhite;
using gdi_test::kBlack;


// A square grid of one colour, since the icon pictures compared against it are square at the
// icon's Size.
Grid Solid(int size, COLORREF colour) { return gdi_test::Filled(size, size, colour); }

// The outer vector holds rows and the inner one columns, so a pixel is grid[y][x]; GridOf(3, 2, f)
// gives 2 rows of 3 pixels.
Grid GridOf(int width, int height, const std::function<COLORREF(int x, int y)>& colour)
{
    Grid grid(height, std::vector<Px>(width));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            grid[y][x] = colour(x, y);
    return grid;
}

// The icon object's picture over `background`, as GetPixel sees it.
Grid Picture(const TIconObject& icon, COLORREF background = kWhite)
{
    const gdi_test::Bitmap bitmap(icon.ConvertToBitmap(background));
    // An empty icon converts to a null bitmap, and the empty Grid returned then can never equal a
    // non-empty expected grid, so no pixels are read from nothing.
    return bitmap ? gdi_test::ReadPixels(bitmap) : Grid{};
}

// Whether `handle` still names a live icon.
bool Alive(HICON handle)
{
    platform::ICONINFO info{};
    if (!platform::GetIconInfo(handle, &info))
        return false;
    // GetIconInfo hands back its own mask and colour bitmaps, which the caller has to delete, so
    // the probe leaks nothing.
    platform::DeleteObject(info.hbmMask);
    platform::DeleteObject(info.hbmColor);
    return true;
}

// Reads `bytes` through a memory stream and, when asked, reports where the stream stood after the
// load; the failing cases expect 0 there.
void LoadBytes(TIconObject& icon, const Bytes& bytes, std::int64_t* position = nullptr)
{
    platform::TMemoryStream stream(bytes);
    icon.LoadFromStream(stream);
    if (position != nullptr)
        *position = stream.Position();
}

TEST(IconObjectRead, AsksForItsSizeAndTakesTheChosenWidth)
{
    // An icon whose only entry is a 16-wide PNG payload: the case below expects the entry to be
    // chosen (Size becomes 16) and the read to fail after that.
    const Bytes png16 = [] {
        IcoFileFixture file;
        IcoImageFixture image;
        image.payload = testsupport::PngPayload(16);
        file.images.push_back(image);
        return testsupport::MakeIco(file);
    }();
    struct Case {
        const char* why;
        std::int32_t sizeBefore;
        Bytes bytes;
        bool loads;
        std::int32_t sizeAfter;
        int image; // index of the image expected, when it loads
    };
    // Size 0 resolves to 32. For Size 40 the widths 32 and 48 are both 8 away, and the earlier
    // entry, 32 at index 1, is expected.
    const Case cases[] = {
        {"Size 32 at creation", 32, IconOfWidths({16, 32, 48}), true, 32, 1},
        {"Size 0 asks for the system's 32", 0, IconOfWidths({16, 32, 48}), true, 32, 1},
        {"Size 16", 16, IconOfWidths({16, 32, 48}), true, 16, 0},
        {"Size 40: 32 and 48 tie, the first wins", 40, IconOfWidths({16, 32, 48}), true, 32, 1},
        {"a read that fails before the choice leaves Size", 48, Bytes{1, 2, 3, 4, 5, 6, 7}, false, 48, -1},
        {"a read that fails after the choice leaves the chosen width", 48, png16, false, 16, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        TIconObject icon;
        icon.SetSize(c.sizeBefore);
        // Starts at -1 so a position of 0 in a failing case shows that the load rewound the
        // stream, not that it was never read.
        std::int64_t position = -1;
        LoadBytes(icon, c.bytes, &position);
        EXPECT_EQ(icon.Size(), c.sizeAfter);
        // After every load, good or failed, the object is expected to own its handle.
        EXPECT_FALSE(icon.Shared());
        if (!c.loads) {
            EXPECT_TRUE(icon.IsEmpty());
            EXPECT_EQ(position, 0);
            EXPECT_FALSE(icon.Diagnostic().empty());
            EXPECT_FALSE(static_cast<bool>(icon.ConvertToBitmap(kWhite))) << "an empty icon gives no bitmap";
            continue;
        }
        ASSERT_FALSE(icon.IsEmpty()) << icon.Diagnostic();
        EXPECT_EQ(icon.Diagnostic(), "");
        // Image k of IconOfWidths is expected in solid green 0x10 * (k + 1): the 32 entry, index
        // 1, gives RGB(0, 0x20, 0).
        const auto green = static_cast<std::uint8_t>(0x10 * (c.image + 1));
        EXPECT_EQ(Picture(icon), Solid(c.sizeAfter, platform::RGB(0, green, 0)));
    }
}

TEST(IconObjectRead, ClearsTheHeldIconFirstUnlessItIsShared)
{
    TIconObject icon;
    LoadBytes(icon, IconOfWidths({32}));
    const HICON first = icon.Handle();
    ASSERT_TRUE(Alive(first));

    // A second load destroys the handle the first one made before taking the new icon.
    LoadBytes(icon, IconOfWidths({16}));
    EXPECT_FALSE(Alive(first)) << "the previous icon is destroyed";
    const HICON second = icon.Handle();
    ASSERT_TRUE(Alive(second));

    // With Shared set, the failing load drops the handle without destroying it, clears Shared and
    // keeps Size at 16, because these four bytes fail before any entry is chosen.
    icon.SetShared(true);
    LoadBytes(icon, Bytes{0, 0, 9, 0}); // fails
    EXPECT_TRUE(Alive(second)) << "a shared icon belongs to someone else";
    EXPECT_FALSE(icon.Shared());
    EXPECT_TRUE(icon.IsEmpty());
    EXPECT_EQ(icon.Size(), 16);
    // The object no longer holds `second`, so the test destroys it.
    platform::DestroyIcon(second);
}

class IconObjectFile : public ::testing::Test {
protected:
    qvtest::TempFolder folder{"qv-icon-read-"};
};

// A picture with white pixels scattered over it, made into an icon and saved
// by our own writer, reads back as the picture it was made from: the white
// pixels, transparent in the icon, come out white again over white.
TEST_F(IconObjectFile, AnIconWeSaveReadsBackAsThePicture)
{
    constexpr int kSize = 24;
    // About one pixel in seven is white, for example (0,0) and (2,1). The rest stay within a byte
    // (10 * 23 = 230) and are never white, so only the chosen pixels turn transparent.
    const Grid picture = GridOf(kSize, kSize, [](int x, int y) -> COLORREF {
        if ((x * 3 + y) % 7 == 0)
            return kWhite;
        return platform::RGB(static_cast<std::uint8_t>(10 * x), static_cast<std::uint8_t>(10 * y),
                             static_cast<std::uint8_t>(x ^ y));
    });
    auto bitmap = picture::TRasterBitmap::CreateDeviceBitmap(kSize, kSize);
    gdi_test::WritePixels(bitmap->GetHandle(), picture);
    TIconObject made;
    // White becomes transparent in the made icon, and Release hands the handle over to `made`.
    made.SetHandle(icon::MakeIconFromBitmap(*bitmap, kWhite).Release());
    ASSERT_FALSE(made.IsEmpty());
    const std::string path = folder / "made.ico";
    made.SaveToFile(path);

    TIconObject read;
    read.LoadFromFile(path);
    ASSERT_FALSE(read.IsEmpty()) << read.Diagnostic();
    // The file's one image is 24 wide, so the read chooses 24.
    EXPECT_EQ(read.Size(), kSize);
    EXPECT_EQ(Picture(read), picture);
    // Over another colour the transparent pixels show that colour.
    const COLORREF green = platform::RGB(0, 200, 0);
    // Each pixel that was white in the picture must show green, and every other pixel keeps its
    // colour.
    EXPECT_EQ(Picture(read, green), GridOf(kSize, kSize, [&](int x, int y) {
                  return picture[y][x] == Px(kWhite) ? green : picture[y][x].value;
              }));
}

TEST_F(IconObjectFile, AMissingFileLeavesTheIconEmptyWithTheReason)
{
    TIconObject icon;
    // A loaded 32 icon first, so the test can see that the failed LoadFromFile empties the object
    // but keeps its Size.
    LoadBytes(icon, IconOfWidths({32}));
    icon.LoadFromFile(folder / "missing.ico");
    EXPECT_TRUE(icon.IsEmpty());
    EXPECT_EQ(icon.Size(), 32);
    EXPECT_NE(icon.Diagnostic().find("Cannot open"), std::string::npos) << icon.Diagnostic();
}

TEST(IconObjectRead, A256ColourImageOfOurWriterReadsBack)
{
    // Our writer marks 256-colour images with colour count 0 and reserved byte 1.
    // It writes the colours the 8-bit conversion gives, so the file itself,
    // split by the writer tests' own parser, says what must come back.
    constexpr int kSize = 8;
    std::vector<COLORREF> palette;
    for (int i = 0; i < 256; ++i)
        palette.push_back(platform::RGB(static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(255 - i),
                                        static_cast<std::uint8_t>(i * 7)));
    // Pixel (x, y) takes palette entry (37x + 11y) mod 256, which spreads the 64 pixels over many
    // indices.
    const Grid colours = GridOf(kSize, kSize, [&](int x, int y) { return palette[(x * 37 + y * 11) % 256]; });
    // White mask pixels, where (x + 2y) mod 5 is 0, are the transparent ones.
    const Grid mask = GridOf(kSize, kSize, [](int x, int y) { return (x + 2 * y) % 5 == 0 ? kWhite : kBlack; });
    gdi_test::Section section(gdi_test::kDib8, kSize, kSize, palette);
    gdi_test::WritePixels(section.get(), colours);
    const gdi_test::Bitmap maskImage(gdi_test::MakeMonoBitmap(kSize, kSize));
    gdi_test::WritePixels(maskImage, mask);
    // The colour section and the mask bitmap, in that order, saved with a count of 1.
    const platform::HBITMAP images[] = {section.get(), maskImage};
    platform::TMemoryStream written;
    ASSERT_TRUE(icon::SaveIcons2StreamEx(images, 1, written));
    const Bytes& bytes = written.Bytes();
    // 22 bytes are the 6-byte header and one 16-byte directory entry, so more means image data
    // follows.
    ASSERT_GT(bytes.size(), 22u);
    const ico_test::IcoFile file = ico_test::ParseIco(bytes);
    ASSERT_EQ(file.error, "");
    ASSERT_EQ(file.images.size(), 1u);
    const ico_test::IcoImage& stored = file.images[0];
    ASSERT_EQ(stored.entry.bColorCount, 0);
    ASSERT_EQ(stored.entry.bReserved, 1);
    ASSERT_EQ(stored.header.biBitCount, 8);

    TIconObject icon;
    LoadBytes(icon, bytes);
    ASSERT_FALSE(icon.IsEmpty()) << icon.Diagnostic();
    EXPECT_EQ(icon.Size(), kSize);
    // The expected picture comes from the stored file: a set AND bit shows the white background,
    // and any other pixel shows the stored colour. Each AND bit is also checked against the mask
    // drawn above.
    EXPECT_EQ(Picture(icon), GridOf(kSize, kSize, [&](int x, int y) {
                  EXPECT_EQ(stored.AndBit(x, y), mask[y][x] == Px(kWhite));
                  return stored.AndBit(x, y) ? kWhite : stored.Color(x, y);
              }));
}

TEST(IconObjectRead, ConvertToBitmapAndDrawUseSize)
{
    IcoImageFixture image;
    image.size = 4;
    // Red on the left, blue on the right, and a transparent corner (no alpha, mask 1).
    const auto hole = [](int x, int y) { return x == 3 && y == 3; };
    // Pixels are given as 0xAARRGGBB, opaque red in columns 0 and 1 and opaque blue in columns 2
    // and 3. The hole has alpha 0 and a set mask bit.
    image.pixel = [hole](int x, int y) { return hole(x, y) ? 0u : x < 2 ? 0xFFFF0000u : 0xFF0000FFu; };
    image.transparent = hole;
    IcoFileFixture file;
    file.images.push_back(image);
    TIconObject icon;
    LoadBytes(icon, testsupport::MakeIco(file));
    ASSERT_FALSE(icon.IsEmpty()) << icon.Diagnostic();
    // Set after the load, so the 4 x 4 image is rendered at 8 x 8 and each source pixel covers a 2
    // x 2 block.
    icon.SetSize(8);

    const COLORREF red = platform::RGB(255, 0, 0), blue = platform::RGB(0, 0, 255);
    const COLORREF face = 0xF0F0F0;
    const auto stretched = [&](int x, int y, COLORREF background) {
        return hole(x / 2, y / 2) ? background : x / 2 < 2 ? red : blue;
    };
    // A background with the top bit set names the system colour COLOR_BTNFACE, expected as F0F0F0
    // in the hole.
    EXPECT_EQ(Picture(icon, 0x80000000u | platform::COLOR_BTNFACE),
              GridOf(8, 8, [&](int x, int y) { return stretched(x, y, face); }));

    // A 12 x 10 black surface. The icon drawn at (3, 1) covers columns 3 to 10 and rows 1 to 8,
    // and everything else must stay black.
    const gdi_test::Bitmap surface(gdi_test::MakeDeviceBitmap(12, 10));
    gdi_test::WritePixels(surface, gdi_test::Filled(12, 10, kBlack));
    {
        const gdi_test::MemDC dc(surface);
        icon.Draw(dc, 3, 1);
        TIconObject().Draw(dc, 0, 0); // an empty icon draws nothing
    }
    EXPECT_EQ(gdi_test::ReadPixels(surface), GridOf(12, 10, [&](int x, int y) -> COLORREF {
                  const bool inside = x >= 3 && x < 11 && y >= 1 && y < 9;
                  // Outside the icon and in its hole the surface keeps its black.
                  return inside ? stretched(x - 3, y - 1, kBlack) : kBlack;
              }));
}

} // namespace
