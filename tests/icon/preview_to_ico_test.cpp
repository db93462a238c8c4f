// From a picture file to an .ico file the way the window does it: the picture
// is painted fitted into the N x N preview on white, the preview's pixels are
// captured and kept by the capture store, white becomes transparent, and the
// icon is saved. The file's bytes are read back here, field by field.

#include "elements/bitmap_store.h"
#include "icon/icon_maker.h"
#include "icon/icon_object.h"
#include "icon/preview_painter.h"
#include "picture/raster_bitmap.h"
#include "platform/gdi_types.h"
#include "tests/elements/harness/scheme_harness.h"
#include "tests/support/bmp_fixtures.h"
#include "tests/support/file_contents.h"
#include "tests/support/gdi_test_helpers.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using elements::TData;
using picture::TRasterBitmap;
using platform::COLORREF;
using platform::RGB;

using gdi_test::kWhite;

// A different colour at every pixel of pictures up to 256 x 256, none of them white.
COLORREF PictureColour(int x, int y)
{
    return RGB(static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y), 0x80);
}

std::uint32_t Le(const std::vector<std::uint8_t>& bytes, std::size_t at, int size)
{
    std::uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i)
        value = value << 8 | bytes.at(at + i);
    return value;
}

TEST(PreviewToIco, A200By100PictureAt64GivesRows16To47OpaqueAndTheRestTransparent)
{
    constexpr int kSize = 64, kWidth = 200, kHeight = 100;
    constexpr int kTop = 16, kBottom = 48; // the fitted rows
    qvtest::TempFolder temp;

    TRasterBitmap picture;
    picture.LoadFromFile(temp.WriteFile("picture.bmp", testsupport::bmp24(kWidth, kHeight, PictureColour)));
    ASSERT_EQ(picture.Width(), kWidth) << picture.Diagnostic();

    schemetest::SchemeHarness h;
    auto& store = h.Add<elements::THIBitmap>();
    h.Start();
    {
        // The capture: a device bitmap of the preview's size holding what the preview painted.
        auto capture = TRasterBitmap::CreateDeviceBitmap(kSize, kSize);
        icon::PaintPreview(capture->GetCanvas()->Handle(), platform::RECT{0, 0, kSize, kSize}, picture, kWhite);
        h.Send(store, "doLoad", TData::Bitmap(capture.get()));
    }
    const TRasterBitmap* kept = elements::ValueToBitmap(h.Ask(store, "Bitmap"));
    ASSERT_NE(kept, nullptr);

    icon::TIconObject icon;
    icon.SetHandle(icon::MakeIconFromBitmap(*kept, kWhite).Release());
    ASSERT_FALSE(icon.IsEmpty());
    const std::string path = temp / "picture.ico";
    icon.SaveToFile(path);
    const std::vector<std::uint8_t> file = qvtest::ReadFileBytes(path);

    // Directory: one 64 x 64 32-bit image right after it.
    constexpr std::size_t kImage = 6 + 16;
    constexpr std::size_t kXorStride = kSize * 4, kAndStride = kSize / 8;
    constexpr std::size_t kImageBytes = 40 + kXorStride * kSize + kAndStride * kSize;
    ASSERT_EQ(file.size(), kImage + kImageBytes);
    EXPECT_EQ(Le(file, 0, 2), 0u);
    EXPECT_EQ(Le(file, 2, 2), 1u); // icon
    EXPECT_EQ(Le(file, 4, 2), 1u); // one image
    EXPECT_EQ(file[6], kSize);
    EXPECT_EQ(file[7], kSize);
    EXPECT_EQ(Le(file, 6 + 6, 2), 32u);
    EXPECT_EQ(Le(file, 6 + 8, 4), kImageBytes);
    EXPECT_EQ(Le(file, 6 + 12, 4), kImage);
    // Header: the XOR image and the AND mask stacked, twice the height.
    EXPECT_EQ(Le(file, kImage, 4), 40u);
    EXPECT_EQ(static_cast<std::int32_t>(Le(file, kImage + 4, 4)), kSize);
    EXPECT_EQ(static_cast<std::int32_t>(Le(file, kImage + 8, 4)), 2 * kSize);
    EXPECT_EQ(Le(file, kImage + 14, 2), 32u);

    // Rows are stored bottom row first; XOR pixels are B, G, R, alpha.
    const std::size_t xorStart = kImage + 40, andStart = xorStart + kXorStride * kSize;
    int wrong = 0;
    for (int y = 0; y < kSize && wrong < 8; ++y) {
        const int stored = kSize - 1 - y;
        for (int x = 0; x < kSize && wrong < 8; ++x) {
            const std::uint32_t pixel = Le(file, xorStart + stored * kXorStride + 4 * x, 4);
            const bool transparent = (file.at(andStart + stored * kAndStride + x / 8) >> (7 - x % 8)) & 1;
            const bool inPicture = y >= kTop && y < kBottom;
            // Nearest neighbour: destination i of a span of w takes source floor((2i + 1) * W / (2w)).
            const COLORREF colour = PictureColour((2 * x + 1) * kWidth / (2 * kSize),
                                                  (2 * (y - kTop) + 1) * kHeight / (2 * (kBottom - kTop)));
            const std::uint32_t want = inPicture ? 0xFF000000u | platform::GetBValue(colour) |
                                                       std::uint32_t{platform::GetGValue(colour)} << 8 |
                                                       std::uint32_t{platform::GetRValue(colour)} << 16
                                                 : 0u;
            if (transparent == inPicture || pixel != want) {
                ++wrong;
                ADD_FAILURE() << "pixel " << x << "," << y << ": AND bit " << transparent << ", XOR 0x" << std::hex
                              << pixel << ", want AND bit " << !inPicture << ", XOR 0x" << want;
            }
        }
    }
}

} // namespace
