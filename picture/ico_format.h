#pragma once
// The head of a Windows icon file, laid out exactly as it is stored: the 6-byte
// directory header and one 16-byte entry per image. All numbers are
// little-endian, as is the machine (see platform/gdi_types.h). Each image is a
// BITMAPINFOHEADER with a doubled height, its colour table, the XOR image and
// the AND mask, rows bottom first: its header is kBmpInfoHeaderSize bytes
// (bmp_format.h).

#include <cstdint>

namespace picture {

inline constexpr std::uint16_t kIcoTypeIcon = 1;
inline constexpr std::uint16_t kIcoTypeCursor = 2;
inline constexpr int kIcoDirSize = 6;
inline constexpr int kIcoDirEntrySize = 16;

struct ICONDIR {
    std::uint16_t idReserved; // 0
    std::uint16_t idType;     // 1 for icons
    std::uint16_t idCount;    // number of entries that follow
};
static_assert(sizeof(ICONDIR) == kIcoDirSize);

// What is wrong with a directory header, for each reader to say in its words.
enum class IcoDirProblem { None, Reserved, Type, NoImages };

inline IcoDirProblem ProblemOf(const ICONDIR& header)
{
    if (header.idReserved != 0) {
        return IcoDirProblem::Reserved;
    }
    if (header.idType != kIcoTypeIcon && header.idType != kIcoTypeCursor) {
        return IcoDirProblem::Type;
    }
    if (header.idCount == 0) {
        return IcoDirProblem::NoImages;
    }
    return IcoDirProblem::None;
}

struct ICONDIRENTRY {
    std::uint8_t bWidth;         // width modulo 256
    std::uint8_t bHeight;        // height modulo 256
    std::uint8_t bColorCount;    // low byte of the number of colour-table entries
    std::uint8_t bReserved;      // high byte of that number (1 for 256 colours)
    std::uint16_t wPlanes;
    std::uint16_t wBitCount;     // bits per pixel of a true-colour image, else 0
    std::uint32_t dwBytesInRes;  // bytes of the image data
    std::uint32_t dwImageOffset; // where the image data starts, from the start of the file
};
static_assert(sizeof(ICONDIRENTRY) == kIcoDirEntrySize);

} // namespace picture
