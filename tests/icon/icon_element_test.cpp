// THIIcon in a scheme: the resource icon it starts with, making icons from the
// bitmaps that arrive, and saving the held icon under the name it is given.

#include "elements/icon.h"
#include "picture/raster_bitmap.h"
#include "platform/gdi.h"
#include "icon/icon_resource.h"
#include "tests/elements/harness/scheme_harness.h"
#include "tests/support/gdi_test_helpers.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

using elements::TData;
using elements::THIIcon;
using gdi_test::Grid;
using gdi_test::IsLiveIcon;
using picture::TRasterBitmap;
using platform::COLORREF;
using platform::HICON;
using platform::RGB;
using schemetest::SchemeHarness;
using qvtest::TempFolder;

using gdi_test::kWhite;
using gdi_test::kBlack;
// Red fills the background in DrawnOverRed, so any pixel that still reads red after drawing is one
// the icon left transparent.
const COLORREF kRed = RGB(255, 0, 0);
const COLORREF kNavy = RGB(0, 0, 0x80);

// Every pixel of a new device bitmap is set to one colour, and tests then overwrite single pixels
// so that positions can be checked after conversion.
std::unique_ptr<TRasterBitmap> Picture(int width, int height, COLORREF colour)
{
    auto bitmap = TRasterBitmap::CreateDeviceBitmap(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            bitmap->WritePixel(x, y, colour);
    return bitmap;
}

// The icon drawn over a red square of its own size.
Grid DrawnOverRed(HICON icon, int size)
{
    // The surface is filled with red first, so after DrawIconEx transparent icon pixels read red
    // and opaque ones read their own colour.
    gdi_test::Bitmap surface(gdi_test::MakeDeviceBitmap(size, size));
    gdi_test::WritePixels(surface, gdi_test::Filled(size, size, kRed));
    {
        // The device context exists only for the draw and is gone before the pixels are read back.
        gdi_test::MemDC dc(surface);
        // With zero width and height and DI_NORMAL, the icon is drawn at its own size, which is
        // why `size` must match the icon.
        EXPECT_TRUE(platform::DrawIconEx(dc, 0, 0, icon, 0, 0, 0, {}, platform::DI_NORMAL));
    }
    return gdi_test::ReadPixels(surface);
}

std::vector<std::uint8_t> FileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    // The whole file is read as bytes, and a file that cannot be opened gives an empty vector.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Width and height bytes of the first directory entry of an .ico file.
std::pair<int, int> IcoEntrySize(const std::vector<std::uint8_t>& bytes)
{
    // An .ico file starts with a 6-byte header, so bytes 6 and 7 are the first directory entry's
    // width and height. Anything shorter than 8 bytes, including a missing file, gives (-1, -1),
    // so the comparison fails instead of reading out of range.
    return bytes.size() >= 8 ? std::pair<int, int>(bytes[6], bytes[7]) : std::pair<int, int>(-1, -1);
}

class IconElement : public testing::Test {
protected:
    // `h` is declared before `icon`, so the harness is built before Add runs in this initializer,
    // and swapping the two members would break that. Start comes after Add so that the element is
    // part of the started scheme.
    IconElement() : icon(h.Add<THIIcon>()) { h.Start(); }

    void Send(const char* point, TData value) { h.Send(icon, point, std::move(value)); }

    SchemeHarness h;
    THIIcon& icon;
};

TEST_F(IconElement, StartsWithItsOwnCopyOfTheProgramIcon)
{
    // 0xFFFFFF is white as a COLORREF, the default colour that becomes transparent.
    EXPECT_EQ(icon.TransparentColor, 0xFFFFFFu);
    ASSERT_TRUE(icon.Icon);
    ASSERT_FALSE(icon.Icon->IsEmpty());
    EXPECT_EQ(icon.Icon->Size(), 16);

    // Two colours and a transparent ground.
    const Grid drawn = DrawnOverRed(icon.Icon->Handle(), 16);
    EXPECT_EQ(drawn[0][0], gdi_test::Px(kRed));
    EXPECT_EQ(drawn[1][1], gdi_test::Px(kNavy));
    EXPECT_EQ(drawn[2][2], gdi_test::Px(kWhite));

    // What the window shows is another icon: releasing the element's leaves it alone.
    const platform::UniqueIcon window = icon::LoadIconResource("voro");
    ASSERT_TRUE(window);
    EXPECT_NE(window.Get(), icon.Icon->Handle());
    // Clearing the element's icon must not touch the separately loaded window icon, which must
    // still draw exactly as the element's did.
    icon.Icon->Clear();
    EXPECT_TRUE(IsLiveIcon(window.Get()));
    EXPECT_EQ(DrawnOverRed(window.Get(), 16), drawn);
}

TEST_F(IconElement, BitmapBecomesTheHeldIcon)
{
    // The resource handle is kept so the test can check that replacing the icon destroys it.
    const HICON resource = icon.Icon->Handle();
    auto picture = Picture(40, 20, kWhite);
    picture->WritePixel(3, 4, kBlack);
    Send("doBitmapToIcon", TData::Bitmap(picture.get()));

    EXPECT_FALSE(IsLiveIcon(resource)) << "the previous icon is destroyed";
    ASSERT_FALSE(icon.Icon->IsEmpty());
    EXPECT_EQ(icon.Icon->Size(), 40);
    const Grid drawn = DrawnOverRed(icon.Icon->Handle(), 40);
    EXPECT_EQ(drawn[4][3], gdi_test::Px(kBlack));
    EXPECT_EQ(drawn[0][0], gdi_test::Px(kRed));
    EXPECT_EQ(picture->ReadPixel(0, 0), kWhite) << "the sender's bitmap is unchanged";
}

TEST_F(IconElement, TheTransparentColourIsAProperty)
{
    // With black as the transparent colour, white is just an ordinary opaque colour, so only pixel
    // (0, 0) should show the red ground.
    icon.TransparentColor = kBlack;
    auto picture = Picture(2, 2, kWhite);
    picture->WritePixel(0, 0, kBlack);
    Send("doBitmapToIcon", TData::Bitmap(picture.get()));
    const Grid drawn = DrawnOverRed(icon.Icon->Handle(), 2);
    EXPECT_EQ(drawn, (Grid{{kRed, kWhite}, {kWhite, kWhite}}));
}

TEST_F(IconElement, ValuesWithoutABitmapLeaveTheIcon)
{
    const HICON held = icon.Icon->Handle();
    // Each kind other than a bitmap, including an empty value and a text that looks like a file
    // name, must leave the same handle held and alive.
    for (TData value : {TData(), TData::Int(5), TData::Text("picture.bmp"), TData::Real(1.5)}) {
        SCOPED_TRACE(static_cast<int>(value.Kind()));
        Send("doBitmapToIcon", value);
        EXPECT_EQ(icon.Icon->Handle(), held);
    }
    EXPECT_TRUE(IsLiveIcon(held));
}

// A bitmap value that holds no bitmap goes through Assign(null) like an empty
// picture: no icon can be made, the held one is destroyed and the object left empty.
TEST_F(IconElement, ABitmapValueWithoutABitmapLeavesAnEmptyIconObject)
{
    const HICON held = icon.Icon->Handle();
    ASSERT_TRUE(IsLiveIcon(held));
    Send("doBitmapToIcon", TData::Bitmap(nullptr));
    ASSERT_TRUE(icon.Icon);
    EXPECT_TRUE(icon.Icon->IsEmpty());
    EXPECT_FALSE(IsLiveIcon(held));
}

TEST_F(IconElement, EmptyBitmapLeavesAnEmptyIconObject)
{
    const HICON held = icon.Icon->Handle();
    auto empty = TRasterBitmap::CreateDeviceBitmap(0, 0);
    Send("doBitmapToIcon", TData::Bitmap(empty.get()));
    ASSERT_TRUE(icon.Icon);
    EXPECT_TRUE(icon.Icon->IsEmpty());
    EXPECT_FALSE(IsLiveIcon(held));
}

TEST_F(IconElement, AnIconObjectIsMadeWhenThereIsNone)
{
    // With no icon object at all, doBitmapToIcon must create one before it can hold the new icon.
    icon.Icon.reset();
    auto picture = Picture(3, 3, kRed);
    Send("doBitmapToIcon", TData::Bitmap(picture.get()));
    ASSERT_TRUE(icon.Icon);
    EXPECT_EQ(icon.Icon->Size(), 3);
}

TEST_F(IconElement, SavesTheHeldIconUnderTheIncomingName)
{
    TempFolder folder;
    Send("doSave", TData::Text(folder / "start.ico"));
    // The starting icon is 16 pixels, so its directory entry reads 16 by 16.
    EXPECT_EQ(IcoEntrySize(FileBytes(folder / "start.ico")), std::pair(16, 16)) << "the program icon";

    auto picture = Picture(24, 24, kRed);
    Send("doBitmapToIcon", TData::Bitmap(picture.get()));
    Send("doSave", TData::Text(folder / "made.ico"));
    const auto bytes = FileBytes(folder / "made.ico");
    EXPECT_EQ(IcoEntrySize(bytes), std::pair(24, 24));
    // 22 is the 6-byte header plus one 16-byte directory entry and 40 is the bitmap header. 4 * 24
    // * 24 = 2304 is the 32-bit colour data, and each of the 24 mask rows is 3 bytes padded to 4,
    // giving 96, so the file is 2462 bytes.
    EXPECT_EQ(bytes.size(), 22u + 40 + 4 * 24 * 24 + 4 * 24);
}

TEST_F(IconElement, TheFileNameLinkWinsOverTheIncomingValue)
{
    TempFolder folder;
    // The answering element supplies its text when the FileName link is read, so that name
    // replaces the text sent with doSave.
    auto& name = h.Answer(TData::Text(folder / "linked.ico"));
    h.Connect(icon, "FileName", name, "Value");
    Send("doSave", TData::Text(folder / "ignored.ico"));
    EXPECT_TRUE(std::filesystem::exists(folder / "linked.ico"));
    EXPECT_FALSE(std::filesystem::exists(folder / "ignored.ico"));
    // The link is read exactly once per save.
    EXPECT_EQ(name.TimesAsked, 1);
}

TEST_F(IconElement, NothingIsSavedWithoutAnIcon)
{
    TempFolder folder;
    icon.Icon.reset();
    Send("doSave", TData::Text(folder / "none.ico"));
    EXPECT_FALSE(icon.Icon) << "saving makes no icon object";

    auto empty = TRasterBitmap::CreateDeviceBitmap(0, 0);
    Send("doBitmapToIcon", TData::Bitmap(empty.get()));
    Send("doSave", TData::Text(folder / "empty.ico"));
    // `is_empty` on the folder holds only if it has no entries at all, so a stray temporary file
    // would also fail it.
    EXPECT_TRUE(std::filesystem::is_empty(folder.path().string())) << "neither save left a file";
}

} // namespace
