// Pixel blocks shared between owners until one writes, and sections over such
// blocks: every way the raster layer writes into a section first gives the
// section pixels of its own, so the other owner never sees the write.

#include "platform/pixel_block.h"
#include "platform/shared_pixels.h"
#include "tests/support/gdi_test_helpers.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace platform;
using namespace gdi_test;

using Bytes = std::vector<std::uint8_t>;

// A heap block and a mapped one: the two kinds behave alike.
constexpr std::size_t kSizes[] = {64, 3 * 1024 * 1024 + 5};

// Copies the block's bytes into a vector, so a comparison still holds the old bytes after the
// block is written to or moved.
Bytes BytesOf(const TPixelBlock& block) { return {block.Data(), block.Data() + block.Size()}; }

void FillPattern(TPixelBlock& block)
{
    // Byte i becomes the low eight bits of i * 7 + 1. Byte 0 is 1, byte 36 is 253, and byte 37
    // wraps to 4 (260 - 256). Neighbouring bytes always differ by 7 modulo 256, so a zeroed or
    // shifted copy fails a comparison.
    for (std::size_t i = 0; i < block.Size(); ++i)
        block.Data()[i] = static_cast<std::uint8_t>(i * 7 + 1);
}

// A block filled with a pattern, with its bytes and address as they were made.
struct Patterned {
    // The pattern is written before the snapshot, so `before` holds the pattern and `address`
    // holds where the block was allocated. Later checks compare against these to tell whether a
    // call copied the pixels or left them in place.
    explicit Patterned(std::size_t size) : block(TPixelBlock::Allocate(size))
    {
        FillPattern(block);
        before = BytesOf(block);
        address = block.Data();
    }

    TPixelBlock block;
    Bytes before;
    const std::uint8_t* address = nullptr;
};

// Allocate gives zeroed bytes of the asked size. Share gives a second owner of the same bytes, and
// both owners then report IsShared. A zero size and sharing an empty block both give an empty
// block.
TEST(PixelBlock, FreshBlocksAreZeroAndASharedBlockIsTheSamePixels)
{
    for (const std::size_t size : kSizes) {
        SCOPED_TRACE(size);
        TPixelBlock block = TPixelBlock::Allocate(size);
        ASSERT_TRUE(block);
        EXPECT_EQ(block.Size(), size);
        EXPECT_EQ(BytesOf(block), Bytes(size, 0));
        EXPECT_FALSE(block.IsShared());

        FillPattern(block);
        const TPixelBlock shared = block.Share();
        EXPECT_EQ(shared.Data(), block.Data()) << "sharing copies nothing";
        EXPECT_TRUE(block.IsShared());
        EXPECT_TRUE(shared.IsShared());
    }
    EXPECT_FALSE(TPixelBlock::Allocate(0));
    EXPECT_FALSE(TPixelBlock().Share());
}

TEST(PixelBlock, MakeOwnCopiesOnlyWhileAnotherOwnerShares)
{
    for (const std::size_t size : kSizes) {
        SCOPED_TRACE(size);
        // The only owner so far is made.block, so IsShared is false until the Share below.
        Patterned made(size);

        TPixelBlock writer = made.block.Share();
        ASSERT_TRUE(writer.MakeOwn());
        EXPECT_NE(writer.Data(), made.address);
        EXPECT_EQ(BytesOf(writer), made.before);
        EXPECT_FALSE(writer.IsShared());
        EXPECT_FALSE(made.block.IsShared()) << "the last other owner holds the pixels alone";
        // Flipping both the first and the last byte checks that the whole copy is apart from the
        // original, whose bytes must stay the pattern.
        writer.Data()[0] ^= 0xFF;
        writer.Data()[size - 1] ^= 0xFF;
        EXPECT_EQ(BytesOf(made.block), made.before);

        ASSERT_TRUE(made.block.MakeOwn());
        EXPECT_EQ(made.block.Data(), made.address) << "pixels no one shares stay where they are";
    }
}

// Relocate moves pixels that only one owner holds to a new address and keeps their bytes. While
// another owner shares them, Relocate returns false and both owners keep the same address.
TEST(PixelBlock, RelocateMovesOnlyPixelsNoOneShares)
{
    for (const std::size_t size : kSizes) {
        SCOPED_TRACE(size);
        Patterned made(size);

        ASSERT_TRUE(made.block.Relocate());
        EXPECT_NE(made.block.Data(), made.address);
        EXPECT_EQ(BytesOf(made.block), made.before);

        const TPixelBlock shared = made.block.Share();
        // The address is read after the first Relocate, which moved the block away from
        // made.address.
        const std::uint8_t* sharedAddress = made.block.Data();
        EXPECT_FALSE(made.block.Relocate());
        EXPECT_EQ(made.block.Data(), sharedAddress);
        EXPECT_EQ(shared.Data(), sharedAddress);
    }
}

// ---- sections over shared pixels ---------------------------------------------

constexpr int kWidth = 4, kHeight = 3;
const COLORREF kRed = RGB(255, 0, 0);

// Covers the whole kWidth by kHeight area, so pixel (1, 1), which the checks read, always turns
// red.
void FillRed(HDC dc)
{
    const RECT all{0, 0, kWidth, kHeight};
    const HBRUSH brush = CreateSolidBrush(kRed);
    FillRect(dc, &all, brush);
    DeleteObject(brush);
}

// A named case, so SCOPED_TRACE reports which raster call broke the sharing.
struct Write {
    std::string name;
    // Writes red into the section, which is selected into `dc`.
    std::function<void(HDC dc, HBITMAP section)> run;
};

std::vector<Write> EveryWrite()
{
    // Turns a blit into a Write. It builds a device bitmap, fills it red and passes its DC as the
    // source. The bitmap and its DC live only for one call.
    const auto blitFromRed = [](const std::function<void(HDC dest, HDC source)>& blit) {
        return [blit](HDC dc, HBITMAP) {
            Bitmap red(MakeDeviceBitmap(kWidth, kHeight));
            MemDC source(red);
            FillRed(source);
            blit(dc, source);
        };
    };
    return {
        {"SetPixel", [](HDC dc, HBITMAP) { SetPixel(dc, 1, 1, kRed); }},
        {"FillRect", [](HDC dc, HBITMAP) { FillRed(dc); }},
        {"BitBlt", blitFromRed([](HDC dest, HDC source) {
             BitBlt(dest, 0, 0, kWidth, kHeight, source, 0, 0, SRCCOPY);
         })},
        {"StretchBlt", blitFromRed([](HDC dest, HDC source) {
             // Only the source's 1 x 1 corner is read, and it is stretched over all 4 x 3 pixels,
             // so (1, 1) still ends up red.
             StretchBlt(dest, 0, 0, kWidth, kHeight, source, 0, 0, 1, 1, SRCCOPY);
         })},
        {"StretchDIBits",
         [](HDC dc, HBITMAP) {
             // A single 32-bit source pixel, stretched over the whole section.
             const BITMAPINFO info = MakeInfo(kDib32, 1, 1);
             const std::uint32_t red = 0x00FF0000;
             StretchDIBits(dc, 0, 0, kWidth, kHeight, 0, 0, 1, 1, &red, &info, DIB_RGB_COLORS, SRCCOPY);
         }},
        {"SetDIBits",
         [](HDC dc, HBITMAP section) {
             const BITMAPINFO info = MakeInfo(kDib32, kWidth, kHeight);
             const std::vector<std::uint32_t> red(kWidth * kHeight, 0x00FF0000);
             // Writes through the bitmap handle rather than the DC, while the section is still
             // selected into `dc`.
             SetDIBits(dc, section, 0, kHeight, red.data(), &info, DIB_RGB_COLORS);
         }},
        {"DrawIconEx",
         [](HDC dc, HBITMAP) {
             Bitmap mask(MakeMonoBitmap(kWidth, kHeight));
             Bitmap color(MakeDeviceBitmap(kWidth, kHeight));
             {
                 MemDC colorDc(color);
                 FillRed(colorDc);
             }
             ICONINFO info;
             info.hbmMask = mask;
             info.hbmColor = color;
             const HICON icon = CreateIconIndirect(&info);
             DrawIconEx(dc, 0, 0, icon, 0, 0, 0, HBRUSH{}, DI_NORMAL);
             DestroyIcon(icon);
         }},
    };
}

// For each write, the block is shared with `other` and then handed to CreateDIBSectionOver, so the
// section starts on the same bytes. The write must leave `other` with the pattern, change the
// section's bytes and make pixel (1, 1) red.
TEST(SharedSection, EveryWriteOfTheRasterLayerLeavesTheOtherOwnerAlone)
{
    const BITMAPINFO info = MakeInfo(kDib24, kWidth, kHeight);
    // A 24-bit row of 4 pixels is 12 bytes, already a multiple of four, so 3 rows make 36 bytes.
    const std::size_t size = static_cast<std::size_t>(StrideOf(kWidth, 24)) * kHeight;
    for (const Write& write : EveryWrite()) {
        SCOPED_TRACE(write.name);
        TPixelBlock pixels = TPixelBlock::Allocate(size);
        FillPattern(pixels);
        const Bytes before = BytesOf(pixels);
        const TPixelBlock other = pixels.Share();

        void* bits = nullptr;
        Bitmap section(CreateDIBSectionOver(Screen(), &info, pixels, &bits));
        ASSERT_TRUE(section);
        EXPECT_FALSE(pixels) << "the section took the block over";
        // The section starts on the very bytes `other` holds, so only a copy made before the write
        // keeps `other` unchanged.
        EXPECT_EQ(bits, other.Data()) << "without a copy";
        {
            MemDC dc(section);
            write.run(dc, section);
        }
        EXPECT_EQ(BytesOf(other), before);
        // The section's bits are read again rather than taken from `bits`, because the write may
        // have given the section pixels at another address.
        const BITMAP described = ObjectOf(section);
        ASSERT_NE(described.bmBits, nullptr);
        const auto* now = static_cast<const std::uint8_t*>(described.bmBits);
        EXPECT_NE(Bytes(now, now + size), before) << "the write reached the section";
        EXPECT_EQ(Px(ReadPixels(section)[1][1].value), Px(kRed));
    }
}

// ShareSectionPixels gives a second owner of the section's bytes at the section's own address.
// After OwnSectionPixels the section has its own copy, and `copy` keeps the original bytes. A
// device bitmap and a null handle give an empty block and false.
TEST(SharedSection, SharesAndOwnsOnlySectionPixels)
{
    const BITMAPINFO info = MakeInfo(kDib24, kWidth, kHeight);
    TPixelBlock pixels = TPixelBlock::Allocate(static_cast<std::size_t>(StrideOf(kWidth, 24)) * kHeight);
    FillPattern(pixels);
    const Bytes before = BytesOf(pixels);
    // The out-pointer for the bits is optional here.
    Bitmap section(CreateDIBSectionOver(Screen(), &info, pixels, nullptr));
    ASSERT_TRUE(section);

    TPixelBlock copy = ShareSectionPixels(section);
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy.Data(), ObjectOf(section).bmBits);
    EXPECT_TRUE(OwnSectionPixels(section));
    EXPECT_NE(copy.Data(), ObjectOf(section).bmBits) << "the section's own copy has an address of its own";
    EXPECT_EQ(BytesOf(copy), before);

    Bitmap device(MakeDeviceBitmap(2, 2));
    EXPECT_FALSE(ShareSectionPixels(device));
    EXPECT_FALSE(OwnSectionPixels(device));
    EXPECT_FALSE(ShareSectionPixels(HBITMAP{}));
}

// A 5-byte block under a 36-byte section: the section's first 5 bytes are the block's pattern and
// the other 31 are zero.
TEST(SharedSection, ABlockShorterThanTheRowsIsCopiedIntoZeroedRows)
{
    const BITMAPINFO info = MakeInfo(kDib24, kWidth, kHeight);
    TPixelBlock pixels = TPixelBlock::Allocate(5);
    FillPattern(pixels);
    const Bytes before = BytesOf(pixels);
    void* bits = nullptr;
    Bitmap section(CreateDIBSectionOver(Screen(), &info, pixels, &bits));
    ASSERT_TRUE(section);
    const auto* now = static_cast<const std::uint8_t*>(bits);
    Bytes expected(static_cast<std::size_t>(StrideOf(kWidth, 24)) * kHeight, 0);
    std::copy(before.begin(), before.end(), expected.begin());
    EXPECT_EQ(Bytes(now, now + expected.size()), expected);
}

// The RLE8 header is refused. `bits` is set to a non-null value first, so the check shows it was
// cleared to nullptr. `pixels` still holds its block at the same address.
TEST(SharedSection, ARefusedHeaderLeavesTheBlockWithTheCaller)
{
    BITMAPINFO info = MakeInfo(kDib24, kWidth, kHeight);
    info.bmiHeader.biCompression = BI_RLE8;
    TPixelBlock pixels = TPixelBlock::Allocate(64);
    const std::uint8_t* address = pixels.Data();
    void* bits = &info;
    EXPECT_FALSE(CreateDIBSectionOver(Screen(), &info, pixels, &bits));
    EXPECT_EQ(bits, nullptr);
    EXPECT_EQ(pixels.Data(), address);
}

} // namespace
