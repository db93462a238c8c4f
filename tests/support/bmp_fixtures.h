#pragma once
// Builders of BMP bytes for tests: a picture described by a few parameters,
// written as a file (or a bare info header with pixels) in memory.

#include "platform/gdi_types.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace testsupport {

using Bytes = std::vector<std::uint8_t>;

// Everything a BMP fixture can vary. The defaults give a valid 1 × 1 24-bit
// file whose fields agree with each other; set only what a test is about.
struct BmpShape {
    // 40: info header; 12: core header; any other value: a 40-byte info header
    // with that biSize, then `masks` as far as they fit (52: red, green and
    // blue; 56, 108 and 124: alpha too), padded with zeros to that length.
    std::uint32_t headerSize = 40;
    std::uint16_t bitCount = 24;
    std::uint16_t planes = 1;
    std::uint32_t compression = 0;          // not in a core header
    std::int32_t width = 1;                 // a 12-byte header stores the low 16 bits
    std::int32_t height = 1;                // negative: top-down (40-byte header only)
    std::uint32_t clrUsed = 0;              // stored in the header; the window's reader does not use it
    std::vector<platform::RGBQUAD> colours; // written as 4-byte entries, 3-byte after a 12-byte header
    // Channel masks (16 and 32 bits): in a header longer than 40 bytes, as
    // many as it holds; the others (all, after a 40-byte header with bit
    // fields or alpha bit fields) written after the colour table.
    std::vector<std::uint32_t> masks;
    Bytes gapBytes;                         // any further bytes before the pixels
    // The pixel block as stored; unset: PatternBytes of PixelBlockSize bytes.
    std::optional<Bytes> pixels;
    bool fileHeader = true;                 // false: the info header comes first
    std::optional<std::uint32_t> offBits;   // default: where the pixels really start
    std::optional<std::uint32_t> fileSize;  // bfSize; default: the length before truncation
    std::optional<std::size_t> truncateAt;  // cut the finished bytes to this length
};

// Bytes of one row of `width` pixels at `bitCount`, padded to 4.
std::size_t RowSize(std::int64_t width, int bitCount);
// RowSize times |height| for the fixture's width, height and bit count.
std::size_t PixelBlockSize(const BmpShape& recipe);
// A recognisable byte sequence (no two neighbours equal, no run of zeros).
Bytes PatternBytes(std::size_t count, std::uint8_t seed = 1);

// The BMP bytes the fixture describes.
Bytes MakeBmp(const BmpShape& recipe);

// Colour of the pixel at column x, row y counted from the top of the picture,
// as 0x00BBGGRR (platform::RGB).
using PixelFn = std::function<platform::COLORREF(int x, int y)>;

// A bottom-up 24-bit file (top-down when height is negative).
Bytes bmp24(std::int32_t width, std::int32_t height, const PixelFn& pixel);
// An 8-bit file with the given colour table, bottom-up unless height is negative; index(x, y) gives the
// colour-table index of each pixel, y counted from the top.
Bytes bmp8(std::int32_t width, std::int32_t height, const std::vector<platform::RGBQUAD>& colours,
           const std::function<std::uint8_t(int x, int y)>& index);

// n distinct colours, entry i being blue i, green 2i, red 255 - i (reserved 0).
std::vector<platform::RGBQUAD> DistinctColours(int n);

} // namespace testsupport
