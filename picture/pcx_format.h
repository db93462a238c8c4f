#pragma once
// The PCX file format as the PCX reader sees it: the 128-byte header laid out
// exactly as it is stored (little-endian, like the machine), and the
// 256-colour table that 8-bit pictures keep at the end of the file.

#include <cstddef>
#include <cstdint>

namespace picture {

inline constexpr std::uint8_t kPcxManufacturer = 10;
inline constexpr int kPcxHeaderSize = 128;

// The 256-colour table: a marker byte followed by 256 red, green, blue
// triples, the last bytes of the file. Only versions 2 and 5 may carry one.
inline constexpr int kPcxPaletteBytes = 768;
inline constexpr std::uint8_t kPcxPaletteMarker = 12;
// A table of 6-bit values (0 to 63), each to be multiplied by 4.
inline constexpr std::uint8_t kPcxPaletteMarker6Bit = 10;

#pragma pack(push, 1)
struct PcxHeader {
    std::uint8_t manufacturer; // always kPcxManufacturer
    std::uint8_t version;
    std::uint8_t encoding;     // not looked at: the data is always run-length decoded
    std::uint8_t bitsPerPixel; // in each plane
    std::uint16_t xMin;
    std::uint16_t yMin;
    std::uint16_t xMax; // inclusive: width is xMax - xMin + 1
    std::uint16_t yMax; // inclusive: height is yMax - yMin + 1
    std::uint16_t horizontalDpi;
    std::uint16_t verticalDpi;
    std::uint8_t colourMap[48]; // 16 triples red, green, blue: the colours of 1 and 4-bit pictures
    std::uint8_t reserved;
    std::uint8_t planes;
    std::uint16_t bytesPerLine; // of each plane's line in the decoded data
    std::uint16_t paletteInfo;
    std::uint8_t filler[58]; // screen size and padding
};
#pragma pack(pop)
static_assert(sizeof(PcxHeader) == kPcxHeaderSize);
static_assert(offsetof(PcxHeader, colourMap) == 16);
static_assert(offsetof(PcxHeader, planes) == 65);
static_assert(offsetof(PcxHeader, bytesPerLine) == 66);

} // namespace picture
