#pragma once
// Device-independent pixel rows into RGBA, for the converter's own BMP and ICO
// readers: 1, 2, 4 and 8 bits through a colour table, 16 and 32 bits through
// channel masks, 24 bits as blue, green, red; RLE8 and RLE4 with their escapes.
// And what both readers take alike: the colour table and the alpha rule.

#include "picture/bmp_format.h"
#include "picture/byte_reader.h"
#include "picture/read_step.h"
#include "picture/rgba/rgba_image.h"
#include "platform/gdi_types.h"

#include <cstdint>
#include <span>
#include <vector>

namespace picture {

struct DibLayout {
    std::int32_t width = 0;
    std::int32_t height = 0; // rows, always positive
    bool topDown = false;
    int bitCount = 0;
    std::uint32_t compression = platform::BI_RGB;
    // For 16 and 32 bits; alpha 0 for none. Zero masks are filled by DefaultMasks.
    BmpChannelMasks masks{};
    std::vector<platform::RGBQUAD> palette; // for 8 bits or fewer
};

// Where a colour table is stored and how long it is.
struct ColourTableSpec {
    std::size_t at = 0;
    int bitCount = 0;
    std::uint32_t clrUsed = 0; // entries stored; 0 (or more than the bit count allows) for all of them
    std::size_t entrySize = 4; // 3 after a core header
};

// Entries the table has: none above 8 bits, else clrUsed up to 2^bitCount.
std::size_t ColourTableEntries(int bitCount, std::uint32_t clrUsed);

// The table's entries as far as the bytes hold whole ones, reserved bytes 0.
// A caller that wants the whole table compares the count with ColourTableEntries.
std::vector<platform::RGBQUAD> ReadColourTable(const ByteReader& bytes, const ColourTableSpec& table);

// A picture whose alpha values are all 0 did not mean them: the writers that
// leave the alpha byte unused store 0. Makes such a picture opaque and says
// whether it did, so that a reader with another source of alpha can use that.
bool OpaqueWhenAllAlphaZero(RgbaImage& image);

// The masks BI_RGB implies: 5-5-5 for 16 bits, 8-8-8 for 32 bits, no alpha.
BmpChannelMasks DefaultMasks(int bitCount);

// Why the layout cannot be decoded; nothing when it can. Checks the bit count
// against the compression, the masks, and the pixel count against kMaxPicturePixels.
Outcome CheckDibLayout(const DibLayout& layout);

// Decodes `data` (rows padded to 4 bytes, or an RLE stream) into an image of
// the layout's size. Data cut short keeps the pixels it has (the rows it
// lacks in the image's cutShort); the rest, and every pixel an RLE stream
// skips, stays fully transparent. Palette indexes
// beyond the table are black. A mask's value is scaled to 0..255, rounded.
RgbaImage DecodeDib(const DibLayout& layout, std::span<const std::uint8_t> data);

} // namespace picture
