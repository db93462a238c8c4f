#pragma once
// Builders of ICO and CUR bytes for tests: images described by a few
// parameters (size, depth, pixels, AND mask) written as a whole file in
// memory, with any directory or header field open to being set wrong.

#include "platform/gdi_types.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace testsupport {

using Bytes = std::vector<std::uint8_t>;

// One image of an icon file. The defaults give a valid 32-bit image of
// `size` pixels whose directory entry and header agree; set only what a test
// is about.
struct IcoImageFixture {
    int size = 16;
    int bitCount = 32;
    // Raw pixel at column x, row y counted from the top: a colour-table index up
    // to 8 bits, else the stored value (0xAARRGGBB at 32 bits, 0xRRGGBB at 24,
    // the 16-bit word at 16). Unset: 0.
    std::function<std::uint32_t(int x, int y)> pixel;
    // AND mask bit (true: transparent) at x, y counted from the top. Unset: all opaque.
    std::function<bool(int x, int y)> transparent;
    // The colour table of an image of 8 bits or fewer; padded with black to 2^bitCount entries.
    std::vector<platform::RGBQUAD> colours;

    // Directory entry fields; unset: what the image is.
    std::optional<std::uint8_t> widthByte;
    std::optional<std::uint8_t> heightByte;
    std::optional<std::uint8_t> colourCount;    // default: the table's size modulo 256
    std::optional<std::uint8_t> reservedByte;   // default: the table's size divided by 256
    std::optional<std::uint32_t> bytesInRes;     // default: the bytes written for the image
    std::optional<std::uint32_t> imageOffset;    // default: where the image is written
    // Image header fields; unset: what the image is (biHeight twice the size).
    std::optional<std::uint32_t> headerSize;
    std::optional<std::int32_t> headerWidth;
    std::optional<std::int32_t> headerHeight;
    std::uint32_t compression = 0;
    bool withColourImage = true; // false: the AND mask follows the header directly
    // The image data as stored, in place of header, table, rows and mask (a PNG, say).
    std::optional<Bytes> payload;
};

struct IcoFileFixture {
    std::uint16_t reserved = 0;
    std::uint16_t type = 1; // 1 icon, 2 cursor
    std::optional<std::uint16_t> count; // default: the number of images
    std::vector<IcoImageFixture> images;
};

// The image data of one image as the builder writes it (header, colour table, XOR rows, AND rows).
Bytes MakeIcoImage(const IcoImageFixture& image);
// The whole file: directory, entries, then the images in order.
Bytes MakeIco(const IcoFileFixture& file);

// Images of the given widths, each one solid colour of its own, all opaque;
// image i is green 16 (i + 1).
Bytes IconOfWidths(const std::vector<int>& widths);

// A single-image icon of `size` pixels, 32 bits, every pixel `argb` (0xAARRGGBB), all opaque.
Bytes SolidIco(int size, std::uint32_t argb);

// A PNG of size x size pixels with no image data (signature, IHDR and IEND
// chunks): what an icon image that is PNG-compressed begins with.
Bytes PngPayload(int size);

} // namespace testsupport
