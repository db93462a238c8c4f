/*
 * Reads and writes single pixels of device-independent bitmaps. DescribeDib checks a header
 * through IsDrawable and DibImageSize, then turns it into a PixelView holding stride, row order,
 * colour table and channel masks. ReadBgra, WriteBgra, ReadIndex and WriteIndex consult that view
 * for every pixel. Masked channels are widened to 8 bits on reading and narrowed on writing. When
 * true colour is reduced to 1, 4 or 8 bits, FixedPalette gives the target table, and NearestColor
 * or NearestBlackOrWhite pick each index.
 */
#include "platform/pixel_codec.h"

#include "platform/dib_layout.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdlib>
#include <limits>

namespace platform::detail {
namespace {

// DibImageSize rejects anything larger, so an accepted size always fits an int32.
constexpr std::int64_t kMaxImageBytes = std::numeric_limits<std::int32_t>::max();

// shift is the position of the mask's lowest set bit, and bits is the width from there to its
// highest: 0x7C00 gives shift 10 and bits 5. A zero mask leaves both at 0, and Widen and Narrow
// then give 0.
Channel ChannelOf(std::uint32_t mask)
{
    Channel c;
    c.mask = mask;
    if (mask != 0) {
        c.shift = std::countr_zero(mask);
        c.bits = std::bit_width(mask >> c.shift);
    }
    return c;
}

// Widens a channel of `bits` bits to 8 by repeating its bits (5 bits v give v<<3 | v>>2).
std::uint32_t Widen(std::uint32_t value, int bits)
{
    if (bits <= 0)
        return 0;
    // Channels wider than 8 bits keep their top 8: a 10-bit 0x3FF gives 0xFF.
    if (bits >= 8)
        return (value >> (bits - 8)) & 0xFF;
    std::uint32_t result = 0;
    int filled = 0;
    // The value is repeated until at least 8 bits are filled, then the top 8 are kept: a 3-bit 5
    // (101) fills 101101101, and shifting right by 1 gives 10110110, which is 182.
    while (filled < 8) {
        result = (result << bits) | value;
        filled += bits;
    }
    return (result >> (filled - 8)) & 0xFF;
}

// Keeps the top `bits` bits of an 8-bit value, so 0xFF narrowed to 5 bits is 31. For channels
// wider than 8, zero low bits are added instead: 0xFF in 10 bits becomes 0x3FC.
std::uint32_t Narrow(std::uint32_t value8, int bits)
{
    if (bits <= 0)
        return 0;
    if (bits >= 8)
        return value8 << (bits - 8);
    return value8 >> (8 - bits);
}

std::uint32_t Extract(std::uint32_t pixel, const Channel& c)
{
    return Widen((pixel & c.mask) >> c.shift, c.bits);
}

// The final mask keeps the shifted value inside this channel's own bits.
std::uint32_t Insert(std::uint32_t value8, const Channel& c)
{
    return (Narrow(value8, c.bits) << c.shift) & c.mask;
}

// Index 0 is black and 1 is white, the same numbering that NearestBlackOrWhite returns.
constexpr std::array<RGBQUAD, 2> kBlackWhite{{{0, 0, 0, 0}, {0xFF, 0xFF, 0xFF, 0}}};

// RGBQUAD is blue, green, red; the comments give RRGGBB.
constexpr std::array<RGBQUAD, 16> kVga16{{
    {0x00, 0x00, 0x00, 0}, // 000000
    {0x00, 0x00, 0x80, 0}, // 800000
    {0x00, 0x80, 0x00, 0}, // 008000
    {0x00, 0x80, 0x80, 0}, // 808000
    {0x80, 0x00, 0x00, 0}, // 000080
    {0x80, 0x00, 0x80, 0}, // 800080
    {0x80, 0x80, 0x00, 0}, // 008080
    {0xC0, 0xC0, 0xC0, 0}, // C0C0C0
    {0x80, 0x80, 0x80, 0}, // 808080
    {0x00, 0x00, 0xFF, 0}, // FF0000
    {0x00, 0xFF, 0x00, 0}, // 00FF00
    {0x00, 0xFF, 0xFF, 0}, // FFFF00
    {0xFF, 0x00, 0x00, 0}, // 0000FF
    {0xFF, 0x00, 0xFF, 0}, // FF00FF
    {0xFF, 0xFF, 0x00, 0}, // 00FFFF
    {0xFF, 0xFF, 0xFF, 0}, // FFFFFF
}};

// Level k of `levels` evenly spaced values from 0 to 255, rounded to nearest: Level(1, 4) = 513 /
// 6 = 85 and Level(3, 8) = 1537 / 14 = 109. levels must be at least 2.
constexpr std::uint8_t Level(int k, int levels)
{
    return static_cast<std::uint8_t>((k * 255 * 2 + (levels - 1)) / (2 * (levels - 1)));
}

// 8 levels of red and green, 4 of blue: index = r << 5 | g << 2 | b.
constexpr std::array<RGBQUAD, 256> MakeGrid332()
{
    std::array<RGBQUAD, 256> palette{};
    // RGBQUAD order is blue, green, red, so blue takes bits 0-1, green bits 2-4 and red bits 5-7:
    // index 0xE0 is red 255 with green and blue 0.
    for (int i = 0; i < 256; ++i)
        palette[static_cast<std::size_t>(i)] = {Level(i & 3, 4), Level((i >> 2) & 7, 8), Level(i >> 5, 8), 0};
    return palette;
}
constexpr std::array<RGBQUAD, 256> kGrid332 = MakeGrid332();

// For every 8-bit channel value, the nearest level of a grid channel (ties to the lower level).
template <int Levels>
constexpr std::array<std::uint8_t, 256> MakeNearestLevel()
{
    std::array<std::uint8_t, 256> table{};
    // The strict < keeps the earlier level on a tie. With the 4 levels 0, 85, 170 and 255, v = 42
    // maps to level 0, and v = 43, which is nearer 85, maps to level 1.
    for (int v = 0; v < 256; ++v) {
        int best = 0;
        for (int k = 1; k < Levels; ++k) {
            int d = v - Level(k, Levels);
            int bestD = v - Level(best, Levels);
            if (d * d < bestD * bestD)
                best = k;
        }
        table[static_cast<std::size_t>(v)] = static_cast<std::uint8_t>(best);
    }
    return table;
}
constexpr auto kNearest8Levels = MakeNearestLevel<8>();
constexpr auto kNearest4Levels = MakeNearestLevel<4>();

// Values are assembled byte by byte, so the result is little-endian at any address.
std::uint32_t LoadLe16(const std::uint8_t* p) { return std::uint32_t{p[0]} | (std::uint32_t{p[1]} << 8); }
std::uint32_t LoadLe32(const std::uint8_t* p)
{
    return std::uint32_t{p[0]} | (std::uint32_t{p[1]} << 8) | (std::uint32_t{p[2]} << 16) | (std::uint32_t{p[3]} << 24);
}
void StoreLe16(std::uint8_t* p, std::uint32_t v)
{
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}
void StoreLe32(std::uint8_t* p, std::uint32_t v)
{
    StoreLe16(p, v);
    StoreLe16(p + 2, v >> 16);
}

// With BI_BITFIELDS, a colour slot's four bytes hold one 32-bit mask, with rgbBlue as its lowest
// byte.
std::uint32_t MaskOf(const RGBQUAD& slot)
{
    return std::uint32_t{slot.rgbBlue} | (std::uint32_t{slot.rgbGreen} << 8) | (std::uint32_t{slot.rgbRed} << 16) |
           (std::uint32_t{slot.rgbReserved} << 24);
}

} // namespace

// A negative height marks top-down rows, so only its size counts. A negative stride from RowSizeOf
// is taken as failure. Height is checked before the product: a 3000-byte stride with 1,000,000
// rows gives 3,000,000,000 bytes, which is above the cap, so the result is -1.
std::int64_t DibImageSize(const BITMAPINFOHEADER& header)
{
    std::int64_t stride = RowSizeOf(header.biWidth, header.biBitCount);
    std::int64_t height = std::abs(static_cast<std::int64_t>(header.biHeight));
    if (stride < 0 || height > kMaxImageBytes || stride * height > kMaxImageBytes)
        return -1;
    return stride * height;
}

bool IsDrawable(const BITMAPINFOHEADER& h)
{
    // INT32_MIN is refused because DescribeDib negates the height and that value has no positive
    // int32.
    if (h.biWidth <= 0 || h.biHeight == 0 || h.biHeight == std::numeric_limits<std::int32_t>::min())
        return false;
    switch (h.biBitCount) {
    case 1:
    case 4:
    case 8:
    case 24:
        if (h.biCompression != BI_RGB)
            return false;
        break;
    case 16:
    case 32:
        if (h.biCompression != BI_RGB && h.biCompression != BI_BITFIELDS)
            return false;
        break;
    default:
        return false;
    }
    // Only uncompressed pixels pass, except that 16 and 32 bits may also carry BI_BITFIELDS masks.
    // This size check also rejects images above the cap.
    return DibImageSize(h) > 0;
}

std::optional<PixelView> DescribeDib(const BITMAPINFO& info, const void* bits)
{
    const BITMAPINFOHEADER& h = info.bmiHeader;
    if (bits == nullptr || !IsDrawable(h))
        return std::nullopt;

    PixelView v;
    v.data = static_cast<std::uint8_t*>(const_cast<void*>(bits));
    v.width = h.biWidth;
    v.height = h.biHeight < 0 ? -h.biHeight : h.biHeight;
    v.topDown = h.biHeight < 0;
    v.stride = static_cast<std::ptrdiff_t>(RowSizeOf(h.biWidth, h.biBitCount));
    v.bitCount = h.biBitCount;
    // Indexed layouts see 2^bitCount table entries, 16 for 4 bits, whatever biClrUsed says. The
    // 256-slot BITMAPINFO keeps that span in bounds.
    if (v.bitCount <= 8)
        v.palette = std::span<const RGBQUAD>(info.bmiColors, std::size_t{1} << v.bitCount);

    std::uint32_t r = 0, g = 0, b = 0;
    if (h.biCompression == BI_BITFIELDS) {
        r = MaskOf(info.bmiColors[0]);
        g = MaskOf(info.bmiColors[1]);
        b = MaskOf(info.bmiColors[2]);
    }
    // 16-bit pixels are always masked. 32-bit pixels are masked only with BI_BITFIELDS; otherwise
    // they are plain BGRX.
    if (v.bitCount == 16 || (v.bitCount == 32 && h.biCompression == BI_BITFIELDS)) {
        v.masked = true;
        if ((r | g | b) == 0) { // no masks given
            const auto& masks = v.bitCount == 16 ? kMasks555 : kMasks888;
            r = masks[0];
            g = masks[1];
            b = masks[2];
        }
    }
    // Unmasked layouts leave all three masks at 0, and their channels are never consulted.
    v.red = ChannelOf(r);
    v.green = ChannelOf(g);
    v.blue = ChannelOf(b);
    return v;
}

unsigned ReadIndex(const PixelView& view, const std::uint8_t* row, int x)
{
    switch (view.bitCount) {
    case 1:
        // Pixels are packed most significant bit first: at 1 bit, x = 10 reads byte 1, bit 5. At 4
        // bits an even x takes the high nibble.
        return (row[x >> 3] >> (7 - (x & 7))) & 1u;
    case 4:
        return (row[x >> 1] >> ((x & 1) ? 0 : 4)) & 0xFu;
    default:
        return row[x];
    }
}

Bgra ReadBgra(const PixelView& view, const std::uint8_t* row, int x)
{
    switch (view.bitCount) {
    case 1:
    case 4:
    case 8: {
        unsigned index = ReadIndex(view, row, x);
        // An index beyond the table reads as black.
        return index < view.palette.size() ? BgraOf(view.palette[index]) : 0;
    }
    case 16: {
        std::uint32_t p = LoadLe16(row + 2 * x);
        // Each channel is widened to 8 bits, so 555 white 0x7FFF reads as 0xFFFFFF, with the
        // fourth byte 0.
        return Extract(p, view.blue) | (Extract(p, view.green) << 8) | (Extract(p, view.red) << 16);
    }
    case 24: {
        const std::uint8_t* p = row + 3 * x;
        return Bgra{p[0]} | (Bgra{p[1]} << 8) | (Bgra{p[2]} << 16);
    }
    default: {
        std::uint32_t p = LoadLe32(row + 4 * x);
        // Unmasked pixels come back whole, fourth byte included; masked ones rebuild only three
        // channels.
        if (!view.masked)
            return p;
        return Extract(p, view.blue) | (Extract(p, view.green) << 8) | (Extract(p, view.red) << 16);
    }
    }
}

void WriteIndex(const PixelView& view, std::uint8_t* row, int x, unsigned index)
{
    switch (view.bitCount) {
    case 1: {
        std::uint8_t bit = static_cast<std::uint8_t>(0x80u >> (x & 7));
        std::uint8_t& byte = row[x >> 3];
        // The containing byte is read, changed and written back, so the other pixels sharing it
        // keep their values. index is cut to the pixel's width.
        byte = static_cast<std::uint8_t>((index & 1) ? (byte | bit) : (byte & ~bit));
        break;
    }
    case 4: {
        std::uint8_t& byte = row[x >> 1];
        if (x & 1)
            byte = static_cast<std::uint8_t>((byte & 0xF0) | (index & 0xF));
        else
            byte = static_cast<std::uint8_t>((byte & 0x0F) | ((index & 0xF) << 4));
        break;
    }
    default:
        row[x] = static_cast<std::uint8_t>(index);
        break;
    }
}

void WriteBgra(const PixelView& view, std::uint8_t* row, int x, Bgra color)
{
    const std::uint32_t b = color & 0xFF, g = (color >> 8) & 0xFF, r = (color >> 16) & 0xFF;
    switch (view.bitCount) {
    case 16:
        StoreLe16(row + 2 * x, Insert(r, view.red) | Insert(g, view.green) | Insert(b, view.blue));
        break;
    case 24: {
        std::uint8_t* p = row + 3 * x;
        p[0] = static_cast<std::uint8_t>(b);
        p[1] = static_cast<std::uint8_t>(g);
        p[2] = static_cast<std::uint8_t>(r);
        break;
    }
    case 32:
        // Unmasked 32-bit stores the colour whole, fourth byte included.
        StoreLe32(row + 4 * x, view.masked ? (Insert(r, view.red) | Insert(g, view.green) | Insert(b, view.blue)) : color);
        break;
    // Bit counts 1, 4 and 8 write nothing here; their indices go through WriteIndex.
    default:
        break;
    }
}

std::span<const RGBQUAD> FixedPalette(int bitCount)
{
    switch (bitCount) {
    case 1:
        return kBlackWhite;
    case 4:
        return kVga16;
    default:
        // Every bit count other than 1 and 4 gets the 256-entry 3-3-2 grid.
        return kGrid332;
    }
}

NearestColor::NearestColor(std::span<const RGBQUAD> palette)
    : palette_(palette)
    , grid332_(palette.size() == kGrid332.size() && std::equal(palette.begin(), palette.end(), kGrid332.begin()))
{
}

unsigned NearestColor::operator()(Bgra color)
{
    // Dropping the fourth byte lets colours that differ only there share the cache and the grid
    // lookup.
    color &= 0xFFFFFF;
    if (grid332_) {
        // Each channel maps to its nearest level on its own: 0x00FF8000 gives red 7 and green 4
        // (128 is nearer 146 than 109) and blue 0, so the index is 0xF0.
        return (unsigned{kNearest8Levels[(color >> 16) & 0xFF]} << 5) |
               (unsigned{kNearest8Levels[(color >> 8) & 0xFF]} << 2) | kNearest4Levels[color & 0xFF];
    }
    // One-entry cache for runs of equal colours. lastColor_ starts at 0xFFFFFFFF, which no masked
    // colour equals, so the first call always scans.
    if (color == lastColor_)
        return lastIndex_;
    const int r = static_cast<int>((color >> 16) & 0xFF), g = static_cast<int>((color >> 8) & 0xFF),
              b = static_cast<int>(color & 0xFF);
    unsigned best = 0;
    int bestDistance = std::numeric_limits<int>::max();
    // Linear scan with strict <, so ties keep the lowest index, and an exact match stops early. An
    // empty table gives index 0.
    for (std::size_t i = 0; i < palette_.size(); ++i) {
        const RGBQUAD& q = palette_[i];
        const int dr = r - q.rgbRed, dg = g - q.rgbGreen, db = b - q.rgbBlue;
        const int distance = dr * dr + dg * dg + db * db;
        if (distance < bestDistance) {
            bestDistance = distance;
            best = static_cast<unsigned>(i);
            if (distance == 0)
                break;
        }
    }
    lastColor_ = color;
    lastIndex_ = best;
    return best;
}

unsigned NearestBlackOrWhite(Bgra color)
{
    const int r = static_cast<int>((color >> 16) & 0xFF), g = static_cast<int>((color >> 8) & 0xFF),
              b = static_cast<int>(color & 0xFF);
    const int toBlack = r * r + g * g + b * b;
    const int toWhite = (255 - r) * (255 - r) + (255 - g) * (255 - g) + (255 - b) * (255 - b);
    // Squared distance to each end: 0x808080 goes to white and 0x7F7F7F to black.
    return toWhite < toBlack ? 1u : 0u;
}

} // namespace platform::detail
