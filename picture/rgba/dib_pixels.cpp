/*
 * Turns the rows or the RLE stream of a device-independent bitmap into an RGBA image. DecodeDib
 * allocates a transparent image of the layout's size and hands it to a PixelSink. It then runs
 * DecodeRows or DecodeRle, which turn each stored pixel into a palette index or a masked value and
 * pass it to the sink. The sink clips to the image and flips bottom-up rows. The rows a decoder
 * did not reach become the image's cutShort. The decoders rely on CheckDibLayout having passed: a
 * known bit count, a positive size and non-empty colour masks.
 */
#include "picture/rgba/dib_pixels.h"

#include "picture/cut_short.h"
#include "platform/dib_layout.h"

#include <bit>
#include <string>

namespace picture {

namespace {

using platform::RGBQUAD;

// One channel of a masked pixel: where its bits are and how to widen them to 8.
class Channel {
public:
    // shift_ is the position of the mask's lowest set bit and max_ the largest value its width
    // holds: mask 0x7C00 gives shift 10 and max 31.
    explicit Channel(std::uint32_t mask)
        : mask_(mask), shift_(mask == 0 ? 0 : std::countr_zero(mask)),
          max_(mask == 0 ? 0 : (std::uint64_t{1} << std::bit_width(mask >> shift_)) - 1)
    {
    }
    bool Present() const { return mask_ != 0; }
    std::uint8_t Of(std::uint32_t pixel) const
    {
        // An absent mask reads as 0, which also keeps the division below from being by zero.
        if (max_ == 0) {
            return 0;
        }
        const std::uint64_t value = (pixel & mask_) >> shift_;
        // Scales 0..max_ to 0..255, rounded to nearest: with max 31, value 16 gives (4080 + 15) /
        // 31 = 132.
        return static_cast<std::uint8_t>((value * 255 + max_ / 2) / max_);
    }

private:
    std::uint32_t mask_;
    int shift_;
    std::uint64_t max_;
};

// Writes decoded pixels into the image, in file row order.
class PixelSink {
public:
    PixelSink(const DibLayout& layout, RgbaImage& image) : layout_(layout), image_(image) {}

    void Colour(std::int64_t x, std::int64_t row, const RGBQUAD& c, std::uint8_t alpha = 255)
    {
        // Writes outside the image, such as RLE runs past the right edge or deltas past the last
        // row, are dropped.
        if (x < 0 || x >= image_.width || row < 0 || row >= image_.height) {
            return;
        }
        // Rows arrive in file order, so a bottom-up file's first row is the image's last.
        const auto y = static_cast<std::int32_t>(layout_.topDown ? row : image_.height - 1 - row);
        std::uint8_t* p = image_.Pixel(static_cast<std::int32_t>(x), y);
        p[0] = c.rgbRed;
        p[1] = c.rgbGreen;
        p[2] = c.rgbBlue;
        p[3] = alpha;
    }

    void Index(std::int64_t x, std::int64_t row, unsigned index)
    {
        static constexpr RGBQUAD kBlack{0, 0, 0, 0};
        // Index pixels are always opaque, and an index past the table's end draws black.
        Colour(x, row, index < layout_.palette.size() ? layout_.palette[index] : kBlack);
    }

private:
    const DibLayout& layout_;
    RgbaImage& image_;
};

// Returns how many rows the data was too short to hold.
std::int64_t DecodeRows(const DibLayout& layout, std::span<const std::uint8_t> data, PixelSink& sink)
{
    const std::int64_t rowBytes = platform::RowSizeOf(layout.width, layout.bitCount);
    // Only whole rows that the data holds are decoded: with 12-byte rows, 40 bytes of data give 3
    // rows.
    const std::int64_t rows = std::min<std::int64_t>(layout.height, static_cast<std::int64_t>(data.size()) / rowBytes);
    const Channel red(layout.masks.red), green(layout.masks.green), blue(layout.masks.blue), alpha(layout.masks.alpha);
    const int bits = layout.bitCount;
    for (std::int64_t row = 0; row < rows; ++row) {
        const std::uint8_t* p = data.data() + row * rowBytes;
        for (std::int64_t x = 0; x < layout.width; ++x) {
            if (bits <= 8) {
                const std::int64_t bit = x * bits;
                // Pixels narrower than a byte are packed from the high bits down: at 4 bits, x = 3
                // is bit 12, so byte 1 with shift 8 - 4 - 4 = 0, the low nibble.
                const unsigned shift = static_cast<unsigned>(8 - bits - bit % 8);
                sink.Index(x, row, (p[bit / 8] >> shift) & ((1u << bits) - 1));
            } else if (bits == 24) {
                // 24-bit pixels are stored blue, green, red, the same order as RGBQUAD's first
                // three fields.
                sink.Colour(x, row, RGBQUAD{p[3 * x], p[3 * x + 1], p[3 * x + 2], 0});
            } else {
                // 16- and 32-bit pixels are little-endian words whose channels are taken through
                // the masks.
                const std::uint32_t value =
                    bits == 16 ? std::uint32_t{p[2 * x]} | std::uint32_t{p[2 * x + 1]} << 8
                               : std::uint32_t{p[4 * x]} | std::uint32_t{p[4 * x + 1]} << 8 |
                                     std::uint32_t{p[4 * x + 2]} << 16 | std::uint32_t{p[4 * x + 3]} << 24;
                sink.Colour(x, row, RGBQUAD{blue.Of(value), green.Of(value), red.Of(value), 0},
                            alpha.Present() ? alpha.Of(value) : 255);
            }
        }
    }
    return layout.height - rows;
}

// RLE8 and RLE4: pairs of (count, value) runs and escapes (0: end of line,
// 1: end of picture, 2: delta, 3 and up: that many literal pixels, padded to
// a 16-bit boundary). Runs are clipped at the right edge and at the top.
// Returns how many rows a stream that ends before its end-of-picture escape
// did not reach; 0 when it reached them all.
std::int64_t DecodeRle(const DibLayout& layout, std::span<const std::uint8_t> data, PixelSink& sink)
{
    const bool four = layout.compression == platform::BI_RLE4;
    std::size_t p = 0;
    std::int64_t x = 0, row = 0;
    // Each step needs a whole two-byte pair; decoding stops when the data runs out or the row
    // passes the last one.
    while (p + 1 < data.size() && row < layout.height) {
        const unsigned count = data[p], value = data[p + 1];
        p += 2;
        if (count > 0) {
            for (unsigned i = 0; i < count; ++i, ++x) {
                // In RLE4 a run alternates the value's high and low nibble: count 5 of 0x12 draws
                // 1, 2, 1, 2, 1.
                sink.Index(x, row, four ? (i % 2 == 0 ? value >> 4 : value & 0x0F) : value);
            }
            continue;
        }
        if (value == 0) {
            x = 0;
            ++row;
        } else if (value == 1) {
            return 0;
        } else if (value == 2) {
            if (p + 1 >= data.size()) {
                break;
            }
            // A delta moves x and the row forward by the next two unsigned bytes; rows beyond the
            // last end the loop.
            x += data[p];
            row += data[p + 1];
            p += 2;
        } else {
            // Literal bytes are padded to an even count: 5 RLE4 pixels take 3 bytes and are
            // skipped as 4.
            const std::size_t bytes = four ? (value + 1) / 2 : value;
            for (unsigned i = 0; i < value && p + (four ? i / 2 : i) < data.size(); ++i, ++x) {
                const unsigned byte = data[p + (four ? i / 2 : i)];
                sink.Index(x, row, four ? (i % 2 == 0 ? byte >> 4 : byte & 0x0F) : byte);
            }
            p += bytes + bytes % 2;
        }
    }
    // A stream that ended before its end-of-picture escape counts the current row onward as
    // missing.
    return row < layout.height ? layout.height - row : 0;
}

} // namespace

std::size_t ColourTableEntries(int bitCount, std::uint32_t clrUsed)
{
    if (bitCount > 8) {
        return 0;
    }
    const std::size_t full = std::size_t{1} << bitCount;
    // A clrUsed of 0 or beyond 2^bitCount means the full table: 8 bits with clrUsed 300 gives 256.
    return clrUsed == 0 || clrUsed > full ? full : clrUsed;
}

std::vector<RGBQUAD> ReadColourTable(const ByteReader& bytes, const ColourTableSpec& table)
{
    std::vector<RGBQUAD> colours;
    const std::size_t entries = ColourTableEntries(table.bitCount, table.clrUsed);
    // Stops at the first entry the bytes do not wholly hold, so a short table gives fewer entries.
    for (std::size_t i = 0; i < entries && bytes.Holds(table.at + i * table.entrySize, table.entrySize); ++i) {
        // Blue, green, red, and a fourth byte that is not a colour.
        RGBQUAD colour = bytes.ZeroFilled<RGBQUAD>(table.at + i * table.entrySize);
        colour.rgbReserved = 0;
        colours.push_back(colour);
    }
    return colours;
}

bool OpaqueWhenAllAlphaZero(RgbaImage& image)
{
    // A first pass looks for any nonzero alpha, and finding one leaves the image unchanged; only
    // then does the second pass write.
    for (std::size_t i = 3; i < image.pixels.size(); i += 4) {
        if (image.pixels[i] != 0) {
            return false;
        }
    }
    for (std::size_t i = 3; i < image.pixels.size(); i += 4) {
        image.pixels[i] = 255;
    }
    return true;
}

BmpChannelMasks DefaultMasks(int bitCount)
{
    const auto& masks = bitCount == 16 ? platform::kMasks555 : platform::kMasks888;
    return {masks[0], masks[1], masks[2], 0};
}

Outcome CheckDibLayout(const DibLayout& layout)
{
    const int bits = layout.bitCount;
    if (bits != 1 && bits != 2 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) {
        return Failure{std::to_string(bits) + " bits per pixel are not read"};
    }
    const std::uint32_t c = layout.compression;
    const bool masked = c == platform::BI_BITFIELDS || c == kBmpAlphaBitFields;
    if (c == platform::BI_RLE8 && bits != 8) {
        return Failure{"RLE8 needs 8 bits per pixel, not " + std::to_string(bits)};
    }
    if (c == platform::BI_RLE4 && bits != 4) {
        return Failure{"RLE4 needs 4 bits per pixel, not " + std::to_string(bits)};
    }
    if (masked && bits != 16 && bits != 32) {
        return Failure{"bit fields need 16 or 32 bits per pixel, not " + std::to_string(bits)};
    }
    if (c != platform::BI_RGB && c != platform::BI_RLE8 && c != platform::BI_RLE4 && !masked) {
        return Failure{"compression " + std::to_string(c) + " is not read"};
    }
    if (masked && (layout.masks.red == 0 || layout.masks.green == 0 || layout.masks.blue == 0)) {
        return Failure{"a colour mask is empty"};
    }
    if (layout.width <= 0 || layout.height <= 0) {
        return Failure{"the picture is " + std::to_string(layout.width) + " x " + std::to_string(layout.height) +
                       " pixels"};
    }
    // Both sides are positive 32-bit values here, so their product fits in 64 bits.
    if (std::uint64_t(layout.width) * std::uint64_t(layout.height) > kMaxPicturePixels) {
        return Failure{"the picture is " + std::to_string(layout.width) + " x " + std::to_string(layout.height) +
                       " pixels, more than " + std::to_string(kMaxPicturePixels) + " in all"};
    }
    return std::nullopt;
}

RgbaImage DecodeDib(const DibLayout& layout, std::span<const std::uint8_t> data)
{
    RgbaImage image;
    image.width = layout.width;
    image.height = layout.height;
    // Every byte starts at 0, so any pixel the decoders leave unwritten is transparent black.
    image.pixels.assign(static_cast<std::size_t>(layout.width) * static_cast<std::size_t>(layout.height) * 4, 0);
    PixelSink sink(layout, image);
    const bool runs = layout.compression == platform::BI_RLE8 || layout.compression == platform::BI_RLE4;
    const std::int64_t missing = runs ? DecodeRle(layout, data, sink) : DecodeRows(layout, data, sink);
    if (missing > 0) {
        image.cutShort = RowsMissing(missing, layout.height);
    }
    return image;
}

} // namespace picture
