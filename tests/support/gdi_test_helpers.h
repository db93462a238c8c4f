#pragma once
// Builders for the raster-layer tests: owned bitmaps and contexts, DIB
// formats described by a few parameters, and a reader/writer of DIB memory
// that packs and unpacks pixels by itself, so a test can check what the
// raster layer put into memory without asking the raster layer.

#include "platform/gdi.h"
#include "platform/gdi_scope.h"

#include <cstdint>
#include <initializer_list>
#include <ostream>
#include <span>
#include <string>
#include <vector>

namespace gdi_test {

inline constexpr platform::COLORREF kWhite = 0xFFFFFF;
inline constexpr platform::COLORREF kBlack = 0x000000;

using platform::COLORREF;

// A colour that prints as #RRGGBB in test failures.
struct Px {
    COLORREF value = 0;
    Px(COLORREF c = 0) : value(c) {} // NOLINT: implicit on purpose, tables list plain colours
    friend bool operator==(Px a, Px b) { return a.value == b.value; }
};
void PrintTo(Px px, std::ostream* os);

// Pixels as GetPixel reports them: grid[y][x], y counted from the top.
using Grid = std::vector<std::vector<Px>>;

// Sets the display depth for the scope and restores the default 32 afterwards.
class DisplayDepth {
public:
    explicit DisplayDepth(int bitsPerPixel);
    ~DisplayDepth();
    DisplayDepth(const DisplayDepth&) = delete;
    DisplayDepth& operator=(const DisplayDepth&) = delete;
};

// Owns a bitmap and deletes it at the end of its scope.
class Bitmap {
public:
    explicit Bitmap(platform::HBITMAP handle = {}) : handle_(handle) {}
    ~Bitmap();
    Bitmap(const Bitmap&) = delete;
    Bitmap& operator=(const Bitmap&) = delete;

    platform::HBITMAP get() const { return handle_; }
    operator platform::HBITMAP() const { return handle_; } // NOLINT
    explicit operator bool() const { return static_cast<bool>(handle_); }

private:
    platform::HBITMAP handle_;
};

// A memory context, optionally with a bitmap selected; deleted at the end of its scope.
class MemDC {
public:
    MemDC();
    explicit MemDC(platform::HBITMAP bitmap);
    ~MemDC();
    MemDC(const MemDC&) = delete;
    MemDC& operator=(const MemDC&) = delete;

    platform::HDC get() const { return dc_; }
    operator platform::HDC() const { return dc_; } // NOLINT

private:
    platform::HDC dc_;
};

// The screen context, released at the end of the full expression that uses it.
platform::ScreenDc Screen();
// A device-dependent bitmap of the display depth.
platform::HBITMAP MakeDeviceBitmap(int width, int height);
// A monochrome device-dependent bitmap.
platform::HBITMAP MakeMonoBitmap(int width, int height);
// Whether the handle names an icon that has not been destroyed.
bool IsLiveIcon(platform::HICON icon);

// A DIB pixel layout.
struct DibFormat {
    const char* name;
    int bits;
    std::uint32_t compression = platform::BI_RGB;
    std::uint32_t redMask = 0;
    std::uint32_t greenMask = 0;
    std::uint32_t blueMask = 0;
};
std::ostream& operator<<(std::ostream& os, const DibFormat& format);

inline constexpr DibFormat kDib1{"1-bit", 1};
inline constexpr DibFormat kDib4{"4-bit", 4};
inline constexpr DibFormat kDib8{"8-bit", 8};
inline constexpr DibFormat kDib555{"16-bit 5-5-5", 16};
inline constexpr DibFormat kDib565{"16-bit fields 5-6-5", 16, platform::BI_BITFIELDS, 0xF800, 0x07E0, 0x001F};
inline constexpr DibFormat kDib555Fields{"16-bit fields 5-5-5", 16, platform::BI_BITFIELDS, 0x7C00, 0x03E0,
                                         0x001F};
inline constexpr DibFormat kDib24{"24-bit", 24};
inline constexpr DibFormat kDib32{"32-bit", 32};
inline constexpr DibFormat kDib32Fields{"32-bit fields", 32, platform::BI_BITFIELDS, 0xFF0000, 0x00FF00,
                                        0x0000FF};

// Header (and colour table / masks) for a DIB; a negative height is top-down.
platform::BITMAPINFO MakeInfo(const DibFormat& format, int width, int height,
                              std::span<const COLORREF> palette = {});
int StrideOf(int width, int bits);

// The palettes GetDIBits falls back to for 1, 4 and 8 bits.
std::vector<COLORREF> FixedPalette(int bits);
std::vector<COLORREF> ColorTable(const platform::BITMAPINFO& info, int count);

// Reads and writes the pixels of DIB memory described by `info`.
class DibView {
public:
    DibView(const platform::BITMAPINFO& info, void* bits);

    int Width() const;
    int Height() const; // always positive
    int Stride() const;
    // Row y of the picture, y counted from the top whatever the orientation.
    std::uint8_t* Row(int y) const;
    // The colour index for up to 8 bits, otherwise the packed pixel value.
    std::uint32_t Raw(int x, int y) const;
    void SetRaw(int x, int y, std::uint32_t value) const;
    COLORREF Color(int x, int y) const;
    // Indexed formats take the first table entry equal to `color` (it must exist).
    void SetColor(int x, int y, COLORREF color) const;
    Grid Colors() const;

private:
    const platform::BITMAPINFO* info_;
    std::uint8_t* bits_;
};

// DIB memory owned by the test.
class Dib {
public:
    Dib(const DibFormat& format, int width, int height, std::span<const COLORREF> palette = {});
    Dib(const Dib&) = delete;
    Dib& operator=(const Dib&) = delete;

    platform::BITMAPINFO info;
    std::vector<std::uint8_t> data;
    DibView View() { return DibView(info, data.data()); }
};

// A device-independent section; deleted at the end of its scope.
class Section {
public:
    Section(const DibFormat& format, int width, int height, std::span<const COLORREF> palette = {});
    ~Section();
    Section(const Section&) = delete;
    Section& operator=(const Section&) = delete;

    platform::HBITMAP get() const { return handle_; }
    operator platform::HBITMAP() const { return handle_; } // NOLINT
    void* bits() const { return bits_; }
    const platform::BITMAPINFO& info() const { return info_; }
    DibView View() const { return DibView(info_, bits_); }

private:
    platform::BITMAPINFO info_;
    platform::HBITMAP handle_{};
    void* bits_ = nullptr;
};

// All pixels of a bitmap, read through a temporary memory context (the bitmap
// must not be selected anywhere).
Grid ReadPixels(platform::HBITMAP bitmap);
Grid ReadPixels(platform::HDC dc, int width, int height);
// Sets every pixel with SetPixel through a temporary memory context.
void WritePixels(platform::HBITMAP bitmap, const Grid& pixels);
void WritePixels(platform::HDC dc, const Grid& pixels);
Grid Filled(int width, int height, COLORREF color);

platform::BITMAP ObjectOf(platform::HGDIOBJ object);

// A colour naming a position, so a copy shows which source pixel it took.
COLORREF Tag(int position);
// The position a tag colour names, -2 for `untouched`, -1 for anything else.
int TagOf(Px px, COLORREF untouched);
std::vector<int> Tags(const Grid& grid, COLORREF untouched);
// Paints Tag(y * width + x) into every pixel.
void PaintTags(platform::HBITMAP bitmap);

} // namespace gdi_test
