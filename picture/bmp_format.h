#pragma once
// The parts of the BMP file format that are not shared with the raster layer:
// the 14-byte file header and the 12-byte core (OS/2 1.x) info header, laid out
// exactly as they are stored. All numbers are little-endian, as is the machine
// (see platform/gdi_types.h). The 40-byte info header and the colour entries
// are platform::BITMAPINFOHEADER and platform::RGBQUAD.

#include <cstddef>
#include <cstdint>

namespace picture {

// "BM" read as a little-endian word.
inline constexpr std::uint16_t kBmpSignature = 0x4D42;

inline constexpr int kBmpFileHeaderSize = 14;
inline constexpr int kBmpInfoHeaderSize = 40;
inline constexpr int kBmpCoreHeaderSize = 12;
// The longer headers of later Windows versions: the 40 bytes and then the
// red, green, blue (52) and alpha (56) masks, colour space (108) and profile (124).
inline constexpr int kBmpV2HeaderSize = 52;
inline constexpr int kBmpV3HeaderSize = 56;
inline constexpr int kBmpV4HeaderSize = 108;
inline constexpr int kBmpV5HeaderSize = 124;

// Compressions beyond platform::BI_RGB, BI_RLE8, BI_RLE4 and BI_BITFIELDS.
inline constexpr std::uint32_t kBmpAlphaBitFields = 6;

// Where a 124-byte header says its colour space is (counted from the start of
// the info header), and the two colour spaces that name a profile: one stored
// in the file, at the header's profile offset, and one in a file elsewhere.
inline constexpr std::size_t kBmpV5ColourSpaceTypeAt = 56;
inline constexpr std::size_t kBmpV5ProfileDataAt = 112;
inline constexpr std::size_t kBmpV5ProfileSizeAt = 116;
inline constexpr std::uint32_t kBmpProfileEmbedded = 0x4D424544; // 'MBED'
inline constexpr std::uint32_t kBmpProfileLinked = 0x4C494E4B;   // 'LINK'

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

// The masks that follow the 40 bytes of a longer header, or the 40-byte header
// itself with BI_BITFIELDS (three) or alpha bit fields (four).
struct BmpChannelMasks {
    std::uint32_t red;
    std::uint32_t green;
    std::uint32_t blue;
    std::uint32_t alpha;
};
static_assert(sizeof(BmpChannelMasks) == kBmpV3HeaderSize - kBmpInfoHeaderSize);

} // namespace picture
