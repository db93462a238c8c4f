#pragma once
// Helpers of the TRasterBitmap tests: pictures painted from a colour function,
// a surface to draw into, and probes that look at raster-layer objects
// without changing them.

#include "picture/raster_bitmap.h"
#include "platform/dib_layout.h"
#include "platform/gdi.h"
#include "platform/gdi_types.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

namespace rbtest {

using platform::BITMAP;
using platform::BITMAPINFOHEADER;
using platform::COLORREF;
using platform::HBITMAP;
using platform::HDC;
using platform::HGDIOBJ;
using platform::RGB;
using platform::RGBQUAD;
using platform::RowSizeOf;
using picture::TRasterBitmap;
using picture::TRasterFormat;

using ColourFn = std::function<COLORREF(int x, int y)>;

// Painted around pictures so that a stray write shows.
inline constexpr COLORREF kSentinel = RGB(0x5A, 0xA5, 0x3C);

// A different colour at every pixel of pictures up to 7 x 7, with red, green and blue unequal.
inline COLORREF Pattern(int x, int y)
{
    return RGB(static_cast<std::uint8_t>(0x11 * (x + 1)), static_cast<std::uint8_t>(0x22 * (y + 1)),
               static_cast<std::uint8_t>(0x40 + 0x0C * x + 0x03 * y));
}

// A different colour at every pixel of pictures up to 4 x 4, held exactly by
// 5-5-5 and 5-6-5 pixels whichever way their channels are widened to 8 bits.
inline COLORREF Pattern16(int x, int y)
{
    return RGB(static_cast<std::uint8_t>(8 * (x % 4)), static_cast<std::uint8_t>(8 * (y % 4)), 0x10);
}

inline RGBQUAD QuadOf(COLORREF c) { return {platform::GetBValue(c), platform::GetGValue(c), platform::GetRValue(c), 0}; }
inline COLORREF ColourOf(const RGBQUAD& q) { return RGB(q.rgbRed, q.rgbGreen, q.rgbBlue); }

// The value SetPaletteEntry takes for a colour: blue in the low byte, red in bits 16-23.
inline std::uint32_t SlotValueOf(COLORREF c)
{
    return std::uint32_t{platform::GetBValue(c)} | (std::uint32_t{platform::GetGValue(c)} << 8) |
           (std::uint32_t{platform::GetRValue(c)} << 16);
}

// Display depth for one test; 32 again when it ends.
class DisplayDepth {
public:
    explicit DisplayDepth(int bitsPerPixel) { platform::SetDisplayBitsPerPixel(bitsPerPixel); }
    ~DisplayDepth() { platform::SetDisplayBitsPerPixel(32); }
    DisplayDepth(const DisplayDepth&) = delete;
    DisplayDepth& operator=(const DisplayDepth&) = delete;
};

// A device-dependent bitmap of the display depth, selected into a memory
// context of its own and filled with one colour.
class Surface {
public:
    Surface(int width, int height, COLORREF fill = kSentinel) : width_(width), height_(height)
    {
        const HDC screen = platform::GetDC(0);
        bitmap_ = platform::CreateCompatibleBitmap(screen, width, height);
        platform::ReleaseDC(0, screen);
        dc_ = platform::CreateCompatibleDC(HDC{});
        saved_ = platform::SelectObject(dc_, bitmap_);
        Fill(fill);
    }
    ~Surface()
    {
        platform::SelectObject(dc_, saved_);
        platform::DeleteDC(dc_);
        platform::DeleteObject(bitmap_);
    }
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;

    HDC Dc() const { return dc_; }
    COLORREF Pixel(int x, int y) const { return platform::GetPixel(dc_, x, y); }
    void Fill(COLORREF colour)
    {
        const platform::HBRUSH brush = platform::CreateSolidBrush(colour);
        const platform::RECT all{0, 0, width_, height_};
        platform::FillRect(dc_, &all, brush);
        platform::DeleteObject(brush);
    }
    // Every pixel, row by row from the top.
    std::vector<COLORREF> Pixels() const
    {
        std::vector<COLORREF> out;
        for (int y = 0; y < height_; ++y)
            for (int x = 0; x < width_; ++x)
                out.push_back(Pixel(x, y));
        return out;
    }

private:
    int width_;
    int height_;
    HBITMAP bitmap_{};
    HDC dc_{};
    HGDIOBJ saved_{};
};

// The pixels a width x height picture painted by `colour` has, row by row from the top.
inline std::vector<COLORREF> PixelsOf(int width, int height, const ColourFn& colour)
{
    std::vector<COLORREF> out;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            out.push_back(colour(x, y));
    return out;
}

// Every pixel of the bitmap through ReadPixel (which selects it into its canvas).
inline std::vector<COLORREF> ReadAll(TRasterBitmap& bitmap)
{
    std::vector<COLORREF> out;
    for (int y = 0; y < bitmap.Height(); ++y)
        for (int x = 0; x < bitmap.Width(); ++x)
            out.push_back(bitmap.ReadPixel(x, y));
    return out;
}

inline bool IsLiveBitmap(HBITMAP handle)
{
    BITMAP info{};
    return platform::GetObject(handle, &info) != 0;
}

inline BITMAP Describe(HBITMAP handle)
{
    BITMAP info{};
    EXPECT_NE(platform::GetObject(handle, &info), 0);
    return info;
}

// True when a fresh context cannot take the bitmap because another one holds it.
inline bool IsSelectedSomewhere(HBITMAP handle)
{
    const HDC probe = platform::CreateCompatibleDC(HDC{});
    const HGDIOBJ previous = platform::SelectObject(probe, handle);
    if (previous)
        platform::SelectObject(probe, previous);
    platform::DeleteDC(probe);
    return !previous;
}

// Raw pixel x of a row: the colour index for 1, 4 and 8 bits, the little-endian value otherwise.
inline std::uint32_t RawAt(const BITMAPINFOHEADER& header, const std::uint8_t* row, int x)
{
    switch (header.biBitCount) {
    case 1:
        return (row[x / 8] >> (7 - x % 8)) & 1u;
    case 4:
        return (row[x / 2] >> (x % 2 == 0 ? 4 : 0)) & 0xFu;
    case 8:
        return row[x];
    case 16:
        return std::uint32_t{row[2 * x]} | (std::uint32_t{row[2 * x + 1]} << 8);
    case 24:
        return std::uint32_t{row[3 * x]} | (std::uint32_t{row[3 * x + 1]} << 8) | (std::uint32_t{row[3 * x + 2]} << 16);
    case 32:
        return std::uint32_t{row[4 * x]} | (std::uint32_t{row[4 * x + 1]} << 8) | (std::uint32_t{row[4 * x + 2]} << 16) |
               (std::uint32_t{row[4 * x + 3]} << 24);
    default:
        ADD_FAILURE() << "no raw pixels at " << header.biBitCount << " bits";
        return 0;
    }
}

inline void PutRaw(const BITMAPINFOHEADER& header, std::uint8_t* row, int x, std::uint32_t value)
{
    switch (header.biBitCount) {
    case 1: {
        const auto bit = static_cast<std::uint8_t>(0x80u >> (x % 8));
        row[x / 8] = static_cast<std::uint8_t>(value ? row[x / 8] | bit : row[x / 8] & ~bit);
        break;
    }
    case 4: {
        const int shift = x % 2 == 0 ? 4 : 0;
        row[x / 2] = static_cast<std::uint8_t>((row[x / 2] & ~(0xF << shift)) | ((value & 0xF) << shift));
        break;
    }
    case 8:
        row[x] = static_cast<std::uint8_t>(value);
        break;
    case 16:
    case 24:
    case 32:
        for (int i = 0; i < header.biBitCount / 8; ++i)
            row[header.biBitCount / 8 * x + i] = static_cast<std::uint8_t>(value >> (8 * i));
        break;
    default:
        ADD_FAILURE() << "no raw pixels at " << header.biBitCount << " bits";
    }
}

// The raw value of a colour in a 16-, 24- or 32-bit layout.
inline std::uint32_t RawOf(const BITMAPINFOHEADER& header, COLORREF c)
{
    const std::uint32_t r = platform::GetRValue(c), g = platform::GetGValue(c), b = platform::GetBValue(c);
    if (header.biBitCount == 16)
        return header.biCompression == platform::BI_BITFIELDS ? (r >> 3) << 11 | (g >> 2) << 5 | b >> 3
                                                              : (r >> 3) << 10 | (g >> 3) << 5 | b >> 3;
    return b | g << 8 | r << 16;
}

// The colour of pixel x, y read straight from the rows (16-bit channels widened by repeating their top bits).
inline COLORREF ColourAt(const TRasterBitmap& bitmap, int x, int y)
{
    const BITMAPINFOHEADER& header = bitmap.Header()->bmiHeader;
    const std::int32_t height = std::abs(header.biHeight);
    const std::int32_t rowSize = static_cast<std::int32_t>(platform::RowSizeOf(header.biWidth, header.biBitCount));
    const std::uint8_t* row = bitmap.Bits() + (header.biHeight < 0 ? y : height - 1 - y) * rowSize;
    const std::uint32_t raw = RawAt(header, row, x);
    if (header.biBitCount <= 8)
        return ColourOf(bitmap.Header()->bmiColors[raw]);
    if (header.biBitCount == 16) {
        const bool is565 = header.biCompression == platform::BI_BITFIELDS;
        const std::uint32_t r5 = is565 ? raw >> 11 : (raw >> 10) & 0x1F;
        const std::uint32_t g = is565 ? (raw >> 5) & 0x3F : (raw >> 5) & 0x1F;
        const std::uint32_t b5 = raw & 0x1F;
        const std::uint32_t g8 = is565 ? (g << 2 | g >> 4) : (g << 3 | g >> 2);
        return RGB(static_cast<std::uint8_t>(r5 << 3 | r5 >> 2), static_cast<std::uint8_t>(g8),
                   static_cast<std::uint8_t>(b5 << 3 | b5 >> 2));
    }
    return RGB(static_cast<std::uint8_t>(raw >> 16), static_cast<std::uint8_t>(raw >> 8), static_cast<std::uint8_t>(raw));
}

inline std::vector<COLORREF> ColoursInMemory(const TRasterBitmap& bitmap)
{
    std::vector<COLORREF> out;
    for (int y = 0; y < bitmap.Height(); ++y)
        for (int x = 0; x < bitmap.Width(); ++x)
            out.push_back(ColourAt(bitmap, x, y));
    return out;
}

// An independent bitmap in memory painted by `colour` through ScanLine. Indexed
// formats get a colour table of the colours used, in the order they first appear.
inline std::unique_ptr<TRasterBitmap> MakeIndependent(int width, int height, TRasterFormat format,
                                                      const ColourFn& colour, bool topDown = false)
{
    auto bitmap = TRasterBitmap::CreateIndependentBitmap(width, height, format);
    platform::BITMAPINFO& info = *bitmap->Header();
    if (topDown)
        info.bmiHeader.biHeight = -height;
    const int bitCount = info.bmiHeader.biBitCount;
    std::vector<COLORREF> table;
    for (int y = 0; y < height; ++y) {
        std::uint8_t* row = bitmap->ScanLine(y);
        for (int x = 0; x < width; ++x) {
            const COLORREF c = colour(x, y);
            if (bitCount > 8) {
                PutRaw(info.bmiHeader, row, x, RawOf(info.bmiHeader, c));
                continue;
            }
            std::size_t index = 0;
            while (index < table.size() && table[index] != c)
                ++index;
            if (index == table.size())
                table.push_back(c);
            PutRaw(info.bmiHeader, row, x, static_cast<std::uint32_t>(index));
        }
    }
    EXPECT_LE(table.size(), bitCount <= 8 ? std::size_t{1} << bitCount : 0u) << "too many colours for the format";
    for (std::size_t i = 0; i < table.size() && i < 256; ++i)
        info.bmiColors[i] = QuadOf(table[i]);
    return bitmap;
}

// A device-dependent bitmap painted by `colour` through WritePixel.
inline std::unique_ptr<TRasterBitmap> MakeDevice(int width, int height, const ColourFn& colour)
{
    auto bitmap = TRasterBitmap::CreateDeviceBitmap(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            bitmap->WritePixel(x, y, colour(x, y));
    return bitmap;
}

inline std::vector<std::uint8_t> BytesOf(const TRasterBitmap& bitmap)
{
    return {bitmap.Bits(), bitmap.Bits() + bitmap.BitsSize()};
}

} // namespace rbtest
