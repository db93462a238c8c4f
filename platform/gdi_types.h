#pragma once
// Value types of the raster layer: handles, the byte-exact bitmap structures and
// the constants that callers pass. The structures mirror the bytes of the
// Windows bitmap formats so readers and writers can move them as a whole.

#include <bit>
#include <cstdint>

namespace platform {

static_assert(std::endian::native == std::endian::little,
              "bitmap structures are read and written in the machine's byte order");

// 0x00BBGGRR; a value with the top bit set names a system colour by its low byte.
using COLORREF = std::uint32_t;
inline constexpr COLORREF CLR_INVALID = 0xFFFFFFFF;

constexpr COLORREF RGB(std::uint8_t r, std::uint8_t g, std::uint8_t b)
{
    return COLORREF{r} | (COLORREF{g} << 8) | (COLORREF{b} << 16);
}
constexpr std::uint8_t GetRValue(COLORREF c) { return static_cast<std::uint8_t>(c); }
constexpr std::uint8_t GetGValue(COLORREF c) { return static_cast<std::uint8_t>(c >> 8); }
constexpr std::uint8_t GetBValue(COLORREF c) { return static_cast<std::uint8_t>(c >> 16); }

// Handles are small integers from the raster layer's object table; 0 is "none".
// Numbers are never reused, so a stale handle is recognised as unknown.
struct HGDIOBJ {
    std::uint32_t id = 0;
    constexpr explicit operator bool() const { return id != 0; }
    friend constexpr bool operator==(HGDIOBJ, HGDIOBJ) = default;
};
struct HBITMAP : HGDIOBJ {};
struct HBRUSH : HGDIOBJ {};

struct HDC {
    std::uint32_t id = 0;
    constexpr explicit operator bool() const { return id != 0; }
    friend constexpr bool operator==(HDC, HDC) = default;
};

struct HICON {
    std::uint32_t id = 0;
    constexpr explicit operator bool() const { return id != 0; }
    friend constexpr bool operator==(HICON, HICON) = default;
};

struct ICONINFO {
    bool fIcon = true;
    std::uint32_t xHotspot = 0;
    std::uint32_t yHotspot = 0;
    HBITMAP hbmMask{};
    HBITMAP hbmColor{};
};

struct RECT {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;
    friend constexpr bool operator==(const RECT&, const RECT&) = default;
};

struct BITMAPINFOHEADER {
    std::uint32_t biSize;
    std::int32_t biWidth;
    std::int32_t biHeight;
    std::uint16_t biPlanes;
    std::uint16_t biBitCount;
    std::uint32_t biCompression;
    std::uint32_t biSizeImage;
    std::int32_t biXPelsPerMeter;
    std::int32_t biYPelsPerMeter;
    std::uint32_t biClrUsed;
    std::uint32_t biClrImportant;
};
static_assert(sizeof(BITMAPINFOHEADER) == 40);

struct RGBQUAD {
    std::uint8_t rgbBlue;
    std::uint8_t rgbGreen;
    std::uint8_t rgbRed;
    std::uint8_t rgbReserved;
    friend constexpr bool operator==(const RGBQUAD&, const RGBQUAD&) = default;
};
static_assert(sizeof(RGBQUAD) == 4);

// Unlike the variable-length Windows structure, ours always carries all 256
// colour slots, so whoever holds one can never be read past its end. For
// BI_BITFIELDS the first three slots hold the red, green and blue masks.
struct BITMAPINFO {
    BITMAPINFOHEADER bmiHeader;
    RGBQUAD bmiColors[256];
};
static_assert(sizeof(BITMAPINFO) == 1064);

struct BITMAP {
    std::int32_t bmType;
    std::int32_t bmWidth;
    std::int32_t bmHeight;
    std::int32_t bmWidthBytes;
    std::uint16_t bmPlanes;
    std::uint16_t bmBitsPixel;
    void* bmBits;
};

inline constexpr std::uint32_t BI_RGB = 0;
inline constexpr std::uint32_t BI_RLE8 = 1;
inline constexpr std::uint32_t BI_RLE4 = 2;
inline constexpr std::uint32_t BI_BITFIELDS = 3;

inline constexpr unsigned DIB_RGB_COLORS = 0;
inline constexpr unsigned DIB_PAL_COLORS = 1;

inline constexpr std::uint32_t SRCCOPY = 0x00CC0020;

inline constexpr int BLACKONWHITE = 1;
inline constexpr int WHITEONBLACK = 2;
inline constexpr int COLORONCOLOR = 3;
inline constexpr int HALFTONE = 4;

inline constexpr unsigned IMAGE_BITMAP = 0;
inline constexpr unsigned IMAGE_ICON = 1;
inline constexpr unsigned DI_MASK = 1;
inline constexpr unsigned DI_IMAGE = 2;
inline constexpr unsigned DI_NORMAL = 3;
inline constexpr unsigned LR_DEFAULTCOLOR = 0;
inline constexpr unsigned LR_CREATEDIBSECTION = 0x2000;

inline constexpr int COLOR_WINDOW = 5;
inline constexpr int COLOR_WINDOWTEXT = 8;
inline constexpr int COLOR_BTNFACE = 15;

} // namespace platform
