/*
 * Supports the raster-layer tests with owned GDI objects, DIB headers built from a DibFormat, and
 * an independent pixel reader and writer. MakeInfo builds the header that both Dib (memory owned
 * by the test) and Section (a DIB section) keep, and DibView reads and writes pixels of that
 * memory through the header, unpacking indexed entries through the colour table and packed pixels
 * through the masks from MasksOf. ReadPixels and WritePixels go through GetPixel and SetPixel
 * instead, via a temporary MemDC. Tag, TagOf and PaintTags encode a pixel position into a colour
 * so a copied picture shows where each pixel came from.
 */
#include "tests/support/gdi_test_helpers.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace gdi_test {

using namespace platform;

void PrintTo(Px px, std::ostream* os)
{
    if (px.value == CLR_INVALID) {
        *os << "CLR_INVALID";
        return;
    }
    char text[16];
    std::snprintf(text, sizeof text, "#%02X%02X%02X", GetRValue(px.value), GetGValue(px.value),
                  GetBValue(px.value));
    *os << text;
    // Any nonzero high byte is shown as well, so values that differ only there still print
    // differently.
    if (px.value >> 24)
        *os << "(+" << (px.value >> 24) << ")";
}

DisplayDepth::DisplayDepth(int bitsPerPixel) { SetDisplayBitsPerPixel(bitsPerPixel); }
DisplayDepth::~DisplayDepth() { SetDisplayBitsPerPixel(32); }

Bitmap::~Bitmap()
{
    if (handle_)
        DeleteObject(handle_);
}

MemDC::MemDC() : dc_(CreateCompatibleDC(HDC{})) {}

MemDC::MemDC(HBITMAP bitmap) : dc_(CreateCompatibleDC(HDC{}))
{
    // A failed selection is reported as a non-fatal test failure; the context is still created and
    // deleted.
    if (!SelectObject(dc_, bitmap))
        ADD_FAILURE() << "could not select bitmap " << bitmap.id << " into a memory context";
}

MemDC::~MemDC()
{
    if (dc_)
        DeleteDC(dc_);
}

ScreenDc Screen() { return {}; }

HBITMAP MakeDeviceBitmap(int width, int height) { return CreateCompatibleBitmap(Screen(), width, height); }

HBITMAP MakeMonoBitmap(int width, int height) { return CreateBitmap(width, height, 1, 1, nullptr); }

std::ostream& operator<<(std::ostream& os, const DibFormat& format) { return os << format.name; }

int StrideOf(int width, int bits) { return (width * bits + 31) / 32 * 4; }

BITMAPINFO MakeInfo(const DibFormat& format, int width, int height, std::span<const COLORREF> palette)
{
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = static_cast<std::uint16_t>(format.bits);
    info.bmiHeader.biCompression = format.compression;
    // The image size uses the same padded stride as DibView, times the magnitude of the height.
    info.bmiHeader.biSizeImage =
        static_cast<std::uint32_t>(StrideOf(width, format.bits) * std::abs(height));
    if (format.compression == BI_BITFIELDS) {
        const std::uint32_t masks[3] = {format.redMask, format.greenMask, format.blueMask};
        // Bit-field masks occupy the first three colour-table slots, as MasksOf later reads them
        // back.
        std::memcpy(info.bmiColors, masks, sizeof masks);
    }
    // At most 256 entries are copied.
    for (std::size_t i = 0; i < palette.size() && i < 256; ++i)
        info.bmiColors[i] = RGBQUAD{GetBValue(palette[i]), GetGValue(palette[i]), GetRValue(palette[i]), 0};
    return info;
}

std::vector<COLORREF> FixedPalette(int bits)
{
    if (bits == 1)
        return {RGB(0, 0, 0), RGB(255, 255, 255)};
    if (bits == 4)
        return {RGB(0x00, 0x00, 0x00), RGB(0x80, 0x00, 0x00), RGB(0x00, 0x80, 0x00), RGB(0x80, 0x80, 0x00),
                RGB(0x00, 0x00, 0x80), RGB(0x80, 0x00, 0x80), RGB(0x00, 0x80, 0x80), RGB(0xC0, 0xC0, 0xC0),
                RGB(0x80, 0x80, 0x80), RGB(0xFF, 0x00, 0x00), RGB(0x00, 0xFF, 0x00), RGB(0xFF, 0xFF, 0x00),
                RGB(0x00, 0x00, 0xFF), RGB(0xFF, 0x00, 0xFF), RGB(0x00, 0xFF, 0xFF), RGB(0xFF, 0xFF, 0xFF)};
    const std::uint8_t levels8[8] = {0, 36, 73, 109, 146, 182, 219, 255};
    const std::uint8_t levels4[4] = {0, 85, 170, 255};
    std::vector<COLORREF> palette;
    for (int i = 0; i < 256; ++i)
        palette.push_back(RGB(levels8[i >> 5], levels8[(i >> 2) & 7], levels4[i & 3]));
    return palette;
}

std::vector<COLORREF> ColorTable(const BITMAPINFO& info, int count)
{
    std::vector<COLORREF> table;
    for (int i = 0; i < count; ++i)
        table.push_back(RGB(info.bmiColors[i].rgbRed, info.bmiColors[i].rgbGreen, info.bmiColors[i].rgbBlue));
    return table;
}

namespace {

struct Masks {
    std::uint32_t red, green, blue;
};

Masks MasksOf(const BITMAPINFO& info)
{
    const BITMAPINFOHEADER& h = info.bmiHeader;
    if (h.biCompression == BI_BITFIELDS) {
        std::uint32_t m[3];
        std::memcpy(m, info.bmiColors, sizeof m);
        return {m[0], m[1], m[2]};
    }
    // Without bit fields, 16 bits means 5-5-5 and 24 or 32 bits means 8-8-8.
    if (h.biBitCount == 16)
        return {0x7C00, 0x03E0, 0x001F};
    return {0xFF0000, 0x00FF00, 0x0000FF};
}

// A zero mask gets shift 0 instead of countr_zero's 32.
int ShiftOf(std::uint32_t mask) { return mask ? std::countr_zero(mask) : 0; }

std::uint8_t Expand(std::uint32_t raw, std::uint32_t mask)
{
    const std::uint32_t v = (raw & mask) >> ShiftOf(mask);
    switch (std::popcount(mask)) {
    // Replicates the top bits into the low bits so full scale maps to 255: a 5-bit 31 gives (31 <<
    // 3) | (31 >> 2) = 255, and 16 gives 132.
    case 5: return static_cast<std::uint8_t>((v << 3) | (v >> 2));
    case 6: return static_cast<std::uint8_t>((v << 2) | (v >> 4));
    case 8: return static_cast<std::uint8_t>(v);
    default: ADD_FAILURE() << "mask width not handled by the test reader: " << mask; return 0;
    }
}

std::uint32_t Pack(std::uint8_t value, std::uint32_t mask)
{
    const int width = std::popcount(mask);
    // Keeps only the top `width` bits of the 8-bit value: 255 in a 5-bit mask becomes 31 at the
    // mask's position.
    return (std::uint32_t{value} >> (8 - width)) << ShiftOf(mask);
}

} // namespace

// The view keeps pointers only; the header and pixel memory must outlive it.
DibView::DibView(const BITMAPINFO& info, void* bits) : info_(&info), bits_(static_cast<std::uint8_t*>(bits)) {}

int DibView::Width() const { return info_->bmiHeader.biWidth; }
int DibView::Height() const { return std::abs(info_->bmiHeader.biHeight); }
int DibView::Stride() const { return StrideOf(Width(), info_->bmiHeader.biBitCount); }

std::uint8_t* DibView::Row(int y) const
{
    const bool topDown = info_->bmiHeader.biHeight < 0;
    // Bottom-up memory stores the top row last, so row 0 of a 4-row bottom-up DIB is at offset 3 *
    // Stride().
    return bits_ + static_cast<std::ptrdiff_t>(topDown ? y : Height() - 1 - y) * Stride();
}

std::uint32_t DibView::Raw(int x, int y) const
{
    const std::uint8_t* row = Row(y);
    switch (info_->bmiHeader.biBitCount) {
    // The leftmost pixel is the most significant bit of each byte.
    case 1: return (row[x / 8] >> (7 - x % 8)) & 1;
    // An even x takes the high nibble.
    case 4: return (row[x / 2] >> (x % 2 ? 0 : 4)) & 0xF;
    case 8: return row[x];
    case 16: return row[2 * x] | (row[2 * x + 1] << 8);
    case 24: return row[3 * x] | (row[3 * x + 1] << 8) | (row[3 * x + 2] << 16);
    case 32: {
        std::uint32_t v;
        std::memcpy(&v, row + 4 * x, 4);
        return v;
    }
    default: ADD_FAILURE() << "bit count not handled"; return 0;
    }
}

void DibView::SetRaw(int x, int y, std::uint32_t value) const
{
    std::uint8_t* row = Row(y);
    switch (info_->bmiHeader.biBitCount) {
    case 1: {
        const std::uint8_t bit = static_cast<std::uint8_t>(0x80 >> (x % 8));
        // Writes only this pixel's bit; any nonzero value sets it.
        row[x / 8] = static_cast<std::uint8_t>(value ? row[x / 8] | bit : row[x / 8] & ~bit);
        break;
    }
    case 4: {
        const int shift = x % 2 ? 0 : 4;
        // Clears this pixel's nibble and keeps the other one.
        row[x / 2] = static_cast<std::uint8_t>((row[x / 2] & ~(0xF << shift)) | ((value & 0xF) << shift));
        break;
    }
    case 8: row[x] = static_cast<std::uint8_t>(value); break;
    case 16:
        row[2 * x] = static_cast<std::uint8_t>(value);
        row[2 * x + 1] = static_cast<std::uint8_t>(value >> 8);
        break;
    case 24:
        row[3 * x] = static_cast<std::uint8_t>(value);
        row[3 * x + 1] = static_cast<std::uint8_t>(value >> 8);
        row[3 * x + 2] = static_cast<std::uint8_t>(value >> 16);
        break;
    case 32: std::memcpy(row + 4 * x, &value, 4); break;
    default: ADD_FAILURE() << "bit count not handled";
    }
}

COLORREF DibView::Color(int x, int y) const
{
    const std::uint32_t raw = Raw(x, y);
    if (info_->bmiHeader.biBitCount <= 8) {
        // For indexed formats the raw value is the colour-table index.
        const RGBQUAD q = info_->bmiColors[raw];
        return RGB(q.rgbRed, q.rgbGreen, q.rgbBlue);
    }
    const Masks m = MasksOf(*info_);
    return RGB(Expand(raw, m.red), Expand(raw, m.green), Expand(raw, m.blue));
}

void DibView::SetColor(int x, int y, COLORREF color) const
{
    const int bits = info_->bmiHeader.biBitCount;
    if (bits <= 8) {
        // Searches all 2^bits entries, so the table must be that long, and the first matching
        // index wins.
        for (int i = 0; i < (1 << bits); ++i) {
            const RGBQUAD q = info_->bmiColors[i];
            if (RGB(q.rgbRed, q.rgbGreen, q.rgbBlue) == color) {
                SetRaw(x, y, static_cast<std::uint32_t>(i));
                return;
            }
        }
        ADD_FAILURE() << "colour " << testing::PrintToString(Px(color)) << " is not in the colour table";
        return;
    }
    const Masks m = MasksOf(*info_);
    // Channels are truncated to the mask widths, so the written colour may read back as a
    // different one, such as 255 and 7 becoming 255 and 0 in 5 bits.
    SetRaw(x, y, Pack(GetRValue(color), m.red) | Pack(GetGValue(color), m.green) | Pack(GetBValue(color), m.blue));
}

Grid DibView::Colors() const
{
    // Rows are indexed from the top, as Row counts them.
    Grid grid(static_cast<std::size_t>(Height()));
    for (int y = 0; y < Height(); ++y)
        for (int x = 0; x < Width(); ++x)
            grid[y].push_back(Color(x, y));
    return grid;
}

// The pixel memory is zero-filled, which in an indexed format means every pixel uses entry 0.
Dib::Dib(const DibFormat& format, int width, int height, std::span<const COLORREF> palette)
    : info(MakeInfo(format, width, height, palette)),
      data(static_cast<std::size_t>(StrideOf(width, format.bits) * std::abs(height)))
{
}

Section::Section(const DibFormat& format, int width, int height, std::span<const COLORREF> palette)
    : info_(MakeInfo(format, width, height, palette))
{
    // info_ is built in the initializer list first, so CreateDIBSection reads the finished header
    // and fills bits_.
    handle_ = CreateDIBSection(Screen(), &info_, DIB_RGB_COLORS, &bits_);
    if (!handle_ || !bits_)
        ADD_FAILURE() << "CreateDIBSection failed for " << format << " " << width << "x" << height;
}

Section::~Section()
{
    if (handle_)
        DeleteObject(handle_);
}

Grid ReadPixels(HDC dc, int width, int height)
{
    Grid grid(static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            grid[y].push_back(GetPixel(dc, x, y));
    return grid;
}

Grid ReadPixels(HBITMAP bitmap)
{
    // The size comes from the bitmap before it is selected; the temporary context is deleted when
    // the function returns, after the grid is read.
    const BITMAP bm = ObjectOf(bitmap);
    MemDC dc(bitmap);
    return ReadPixels(dc, bm.bmWidth, bm.bmHeight);
}

void WritePixels(HDC dc, const Grid& pixels)
{
    // Each row writes its own length, so a shorter row leaves the rest of that line of the bitmap
    // unchanged.
    for (std::size_t y = 0; y < pixels.size(); ++y)
        for (std::size_t x = 0; x < pixels[y].size(); ++x)
            SetPixel(dc, static_cast<int>(x), static_cast<int>(y), pixels[y][x].value);
}

void WritePixels(HBITMAP bitmap, const Grid& pixels)
{
    MemDC dc(bitmap);
    WritePixels(dc, pixels);
}

Grid Filled(int width, int height, COLORREF color)
{
    // The grid holds `height` rows of `width` pixels each.
    return Grid(static_cast<std::size_t>(height), std::vector<Px>(static_cast<std::size_t>(width), Px(color)));
}

BITMAP ObjectOf(HGDIOBJ object)
{
    BITMAP bm{};
    // On failure the zero-filled BITMAP is returned, so callers see width and height 0.
    if (GetObject(object, &bm) != static_cast<int>(sizeof(BITMAP)))
        ADD_FAILURE() << "GetObject failed for handle " << object.id;
    return bm;
}

// Low byte of the position in red, next byte in green, and 0x5A in blue as a marker: position 300
// gives RGB(44, 1, 0x5A).
COLORREF Tag(int position) { return RGB(position & 0xFF, (position >> 8) & 0xFF, 0x5A); }

int TagOf(Px px, COLORREF untouched)
{
    // Checked first, so an untouched colour reads as -2 even if it also looks like a tag.
    if (px.value == untouched)
        return -2;
    // A tag needs the 0x5A blue marker and a zero high byte; RGB(44, 1, 0x5A) decodes to 44 | 1 <<
    // 8 = 300.
    return GetBValue(px.value) == 0x5A && (px.value >> 24) == 0 ? GetRValue(px.value) | GetGValue(px.value) << 8
                                                                 : -1;
}

std::vector<int> Tags(const Grid& grid, COLORREF untouched)
{
    std::vector<int> tags;
    for (const auto& row : grid)
        for (Px px : row)
            tags.push_back(TagOf(px, untouched));
    return tags;
}

void PaintTags(HBITMAP bitmap)
{
    const BITMAP bm = ObjectOf(bitmap);
    Grid grid(static_cast<std::size_t>(bm.bmHeight));
    for (int y = 0; y < bm.bmHeight; ++y)
        for (int x = 0; x < bm.bmWidth; ++x)
            grid[y].push_back(Tag(y * bm.bmWidth + x));
    WritePixels(bitmap, grid);
}

bool IsLiveIcon(platform::HICON icon)
{
    platform::ICONINFO info{};
    if (!platform::GetIconInfo(icon, &info))
        return false;
    // Deletes the two bitmaps GetIconInfo hands back, so the probe leaves no objects behind.
    platform::DeleteObject(info.hbmMask);
    platform::DeleteObject(info.hbmColor);
    return true;
}

} // namespace gdi_test
