#pragma once
// How pixels are laid out in memory and how one pixel is read or written in
// each layout the raster layer knows: 1, 4 and 8 bits with a colour table,
// 16 and 32 bits with channel masks, 24 and 32 bits BGR(X).

#include "platform/gdi_types.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace platform::detail {

// A colour as it lies in a 32-bit pixel: blue in the low byte, then green, red, and the fourth byte.
using Bgra = std::uint32_t;

constexpr Bgra BgraOf(COLORREF c)
{
    return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}
constexpr COLORREF ColorRefOf(Bgra p)
{
    return ((p & 0xFF) << 16) | (p & 0xFF00) | ((p >> 16) & 0xFF);
}
constexpr Bgra BgraOf(const RGBQUAD& q)
{
    return Bgra{q.rgbBlue} | (Bgra{q.rgbGreen} << 8) | (Bgra{q.rgbRed} << 16);
}
constexpr RGBQUAD QuadOf(Bgra p)
{
    return {static_cast<std::uint8_t>(p), static_cast<std::uint8_t>(p >> 8), static_cast<std::uint8_t>(p >> 16), 0};
}

// One colour channel of a masked 16- or 32-bit layout.
struct Channel {
    std::uint32_t mask = 0;
    int shift = 0;
    int bits = 0;
};

struct PixelView {
    std::uint8_t* data = nullptr;
    int width = 0;
    int height = 0;
    std::ptrdiff_t stride = 0;
    bool topDown = false;
    int bitCount = 0;
    bool masked = false; // 16 bits always; 32 bits only with BI_BITFIELDS
    Channel red, green, blue;
    std::span<const RGBQUAD> palette; // bit counts 1, 4 and 8
    // A device monochrome bitmap: copies to and from colour follow the context colours.
    bool monochrome = false;

    // Row y of the picture, counted from the top.
    std::uint8_t* Row(int y) const
    {
        return data + static_cast<std::ptrdiff_t>(topDown ? y : height - 1 - y) * stride;
    }
    bool Indexed() const { return bitCount <= 8; }
    bool Contains(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
};

// Whether the raster layer can hold and draw pixels laid out as the header says.
bool IsDrawable(const BITMAPINFOHEADER& header);
// The layout a DIB header describes, or nothing when the raster layer cannot
// draw it (compressed pixels, unknown bit counts, bad sizes).
std::optional<PixelView> DescribeDib(const BITMAPINFO& info, const void* bits);
// Byte size of the rows a DIB header describes, or -1.
std::int64_t DibImageSize(const BITMAPINFOHEADER& header);

Bgra ReadBgra(const PixelView& view, const std::uint8_t* row, int x);
unsigned ReadIndex(const PixelView& view, const std::uint8_t* row, int x);
void WriteBgra(const PixelView& view, std::uint8_t* row, int x, Bgra color);
void WriteIndex(const PixelView& view, std::uint8_t* row, int x, unsigned index);

// The fixed palettes used when true colour is converted to 1, 4 or 8 bits.
std::span<const RGBQUAD> FixedPalette(int bitCount);

// Finds the nearest colour-table entry (squared distance, ties to the lowest
// index). The fixed 8-bit palette is a grid and is matched per channel.
class NearestColor {
public:
    explicit NearestColor(std::span<const RGBQUAD> palette);
    unsigned operator()(Bgra color);

private:
    std::span<const RGBQUAD> palette_;
    bool grid332_ = false;
    Bgra lastColor_ = 0xFFFFFFFF;
    unsigned lastIndex_ = 0;
};

// The index of the nearer of black (0) and white (1).
unsigned NearestBlackOrWhite(Bgra color);

} // namespace platform::detail
