#pragma once
// The parts of the BMP file format that are not shared with the raster layer:
// the 14-byte file header and the 12-byte core (OS/2 1.x) info header, laid out
// exactly as they are stored. All numbers are little-endian, as is the machine
// (see platform/gdi_types.h). The 40-byte info header and the colour entries
// are platform::BITMAPINFOHEADER and platform::RGBQUAD.

#include <cstdint>

namespace picture {

// "BM" read as a little-endian word.
inline constexpr std::uint16_t kBmpSignature = 0x4D42;

inline constexpr int kBmpFileHeaderSize = 14;
inline constexpr int kBmpInfoHeaderSize = 40;
inline constexpr int kBmpCoreHeaderSize = 12;

#pragma pack(push, 1)
struct BmpFileHeader {
    std::uint16_t bfType;
    std::uint32_t bfSize; // the reader only asks whether it is 0
    std::uint16_t bfReserved1;
    std::uint16_t bfReserved2;
    std::uint32_t bfOffBits; // pixel data offset, counted from the start of this header
};
#pragma pack(pop)
static_assert(sizeof(BmpFileHeader) == kBmpFileHeaderSize);

// The fields that follow the 4-byte size of a core header.
struct BmpCoreHeaderBody {
    std::uint16_t bcWidth;
    std::uint16_t bcHeight; // always bottom-up
    std::uint16_t bcPlanes;
    std::uint16_t bcBitCount;
};
static_assert(sizeof(BmpCoreHeaderBody) == kBmpCoreHeaderSize - 4);

} // namespace picture
