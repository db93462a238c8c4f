/*
 * A handle-based drawing layer over one shared object table. Contexts, bitmaps and brushes are
 * added to Objects() and found by id through FindDc, FindBitmap and Find. A memory context starts
 * out holding one shared 1x1 stock bitmap of 1 bit. Selecting another bitmap stores the context's
 * id in its selectedIn, which keeps it out of other contexts and refuses its deletion while that
 * context lives. Context colours are exchanged through member pointers, and GetLastError reads a
 * code kept per thread.
 */
#include "platform/gdi.h"

#include "platform/gdi_objects.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>

namespace platform {
namespace {

using namespace detail;

// A setting of the whole layer, read by every thread that makes a bitmap.
std::atomic<int> displayBitsPerPixel = 32;
// Per thread, as on the system this stands in for: a call on one thread does
// not change what another thread's GetLastError reports.
thread_local std::uint32_t lastError = 0;

HBITMAP StockBitmap()
{
    // Created on the first call (static initialisation runs once, even across threads) and shared
    // by every memory context. It is flagged stock, so selection never marks it and DeleteObject
    // keeps it.
    static const HBITMAP stock = [] {
        auto bitmap = MakeDeviceBitmap(1, 1, 1);
        bitmap->stock = true;
        return HBITMAP{{Objects().Add(std::move(*bitmap))}};
    }();
    return stock;
}

// What a colour becomes when it is stored in a pixel of `view`: the nearest
// entry of a colour table, black or white for monochrome, the colour itself otherwise.
void StoreColor(const PixelView& view, std::uint8_t* row, int x, Bgra color)
{
    // Direct colours have their fourth byte stripped, so a stored pixel's fourth byte is 0.
    if (view.monochrome)
        WriteIndex(view, row, x, NearestBlackOrWhite(color));
    else if (view.Indexed())
        WriteIndex(view, row, x, NearestColor(view.palette)(color));
    else
        WriteBgra(view, row, x, color & 0xFFFFFF);
}

} // namespace

void SetDisplayBitsPerPixel(int bitsPerPixel)
{
    // Any other depth, such as 8, leaves the setting unchanged.
    if (bitsPerPixel == 16 || bitsPerPixel == 24 || bitsPerPixel == 32)
        displayBitsPerPixel = bitsPerPixel;
}

int GetDisplayBitsPerPixel() { return displayBitsPerPixel; }

std::size_t LiveObjectCount() { return Objects().LiveCount(); }

std::uint32_t GetLastError() { return lastError; }

void SetLastError(std::uint32_t code) { lastError = code; }

std::string FormatSystemMessage(std::uint32_t code)
{
    std::string text = std::strerror(static_cast<int>(code));
    // Drops trailing bytes at or below a space, such as a newline.
    while (!text.empty() && static_cast<unsigned char>(text.back()) <= ' ')
        text.pop_back();
    return text;
}

HDC GetDC(int window)
{
    // Only window 0 is accepted. Each call adds a new screen context.
    if (window != 0) {
        Fail(EINVAL);
        return {};
    }
    DcObject dc;
    dc.screen = true;
    return HDC{Objects().Add(dc)};
}

int ReleaseDC(int /*window*/, HDC dc)
{
    DcObject* object = FindDc(dc);
    // Memory contexts are refused here; DeleteDC removes them.
    if (object == nullptr || !object->screen)
        return 0;
    Objects().Erase(dc.id);
    return 1;
}

HDC CreateCompatibleDC(HDC dc)
{
    // A null context is allowed. Any other context must exist.
    if (dc && FindDc(dc) == nullptr) {
        Fail(EINVAL);
        return {};
    }
    DcObject memory;
    memory.bitmap = StockBitmap();
    return HDC{Objects().Add(memory)};
}

bool DeleteDC(HDC dc)
{
    DcObject* object = FindDc(dc);
    if (object == nullptr)
        return false;
    // The bitmap is unmarked so it can be selected elsewhere or deleted.
    if (BitmapObject* bitmap = FindBitmap(object->bitmap); bitmap != nullptr && !bitmap->stock)
        bitmap->selectedIn = 0;
    Objects().Erase(dc.id);
    return true;
}

HGDIOBJ SelectObject(HDC dc, HGDIOBJ object)
{
    DcObject* context = FindDc(dc);
    // Screen contexts hold no selectable bitmap.
    if (context == nullptr || context->screen) {
        Fail(EINVAL);
        return {};
    }
    BitmapObject* bitmap = FindBitmap(object);
    if (bitmap == nullptr) {
        // Brushes and other objects are accepted but not kept: drawing takes its brush explicitly.
        return Objects().Find<BrushObject>(object.id) != nullptr ? object : HGDIOBJ{};
    }
    // Checked before the busy test, since a bitmap held by this context has selectedIn set and
    // would otherwise be refused.
    if (object == context->bitmap)
        return object;
    // A non-stock bitmap held by another context fails with EBUSY. The stock bitmap may sit in any
    // number of contexts.
    if (!bitmap->stock && bitmap->selectedIn != 0) {
        Fail(EBUSY);
        return {};
    }
    const HGDIOBJ previous = context->bitmap;
    if (BitmapObject* old = FindBitmap(previous); old != nullptr && !old->stock)
        old->selectedIn = 0;
    if (!bitmap->stock)
        bitmap->selectedIn = dc.id;
    context->bitmap = HBITMAP{object};
    return previous;
}

namespace {

// Stores a context setting and returns its previous value, or `failure` for an unknown context.
template <class T>
T ExchangeSetting(HDC dc, T DcObject::*setting, T value, T failure)
{
    DcObject* context = FindDc(dc);
    if (context == nullptr)
        return failure;
    const T previous = context->*setting;
    context->*setting = value;
    return previous;
}

// Reads a context setting through a member pointer, or returns `failure` for an unknown context.
template <class T>
T ReadSetting(HDC dc, T DcObject::*setting, T failure)
{
    const DcObject* context = FindDc(dc);
    return context == nullptr ? failure : context->*setting;
}

} // namespace

COLORREF SetBkColor(HDC dc, COLORREF color) { return ExchangeSetting(dc, &DcObject::background, color, CLR_INVALID); }
COLORREF GetBkColor(HDC dc) { return ReadSetting(dc, &DcObject::background, CLR_INVALID); }
COLORREF SetTextColor(HDC dc, COLORREF color) { return ExchangeSetting(dc, &DcObject::text, color, CLR_INVALID); }
COLORREF GetTextColor(HDC dc) { return ReadSetting(dc, &DcObject::text, CLR_INVALID); }

int SetStretchBltMode(HDC dc, int mode)
{
    // A mode outside BLACKONWHITE..HALFTONE returns 0 and leaves the context untouched.
    if (mode < BLACKONWHITE || mode > HALFTONE)
        return 0;
    return ExchangeSetting(dc, &DcObject::stretchMode, mode, 0);
}

int GetStretchBltMode(HDC dc) { return ReadSetting(dc, &DcObject::stretchMode, 0); }

HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height)
{
    DcObject* context = FindDc(dc);
    if (context == nullptr) {
        Fail(EINVAL);
        return {};
    }
    // A memory context that still holds its initial bitmap is monochrome.
    const bool monochrome = !context->screen && context->bitmap == StockBitmap();
    auto bitmap = MakeDeviceBitmap(width, height, monochrome ? 1 : displayBitsPerPixel.load());
    if (!bitmap)
        return {};
    return HBITMAP{{Objects().Add(std::move(*bitmap))}};
}

HBITMAP CreateBitmap(int width, int height, unsigned planes, unsigned bitsPerPixel, const void* bits)
{
    // The depth is planes times bits, so 1 plane of 32 bits or 4 planes of 8 bits both give 32.
    const unsigned depth = planes * bitsPerPixel;
    if (depth != 1 && depth != 16 && depth != 24 && depth != 32) {
        Fail(EINVAL);
        return {};
    }
    auto bitmap = MakeDeviceBitmap(width, height, static_cast<int>(depth));
    if (!bitmap)
        return {};
    if (bits != nullptr) {
        // Initial bits come as rows padded to 2 bytes, top row first.
        const PixelView view = bitmap->View();
        // Rows are padded to 2 bytes. For example, width 10 at 1 bit gives (10 + 15) / 16 * 2 = 2
        // bytes per row.
        const std::size_t rowBytes = (static_cast<std::size_t>(width) * depth + 15) / 16 * 2;
        const auto* source = static_cast<const std::uint8_t*>(bits);
        for (int y = 0; y < view.height; ++y)
            std::memcpy(view.Row(y), source + rowBytes * static_cast<std::size_t>(y), rowBytes);
    }
    return HBITMAP{{Objects().Add(std::move(*bitmap))}};
}

HBITMAP CreateDIBSection(HDC dc, const BITMAPINFO* info, unsigned usage, void** bits, void* /*section*/,
                         std::uint32_t /*offset*/)
{
    return AddSection(dc, info, usage, bits, nullptr);
}

bool DeleteObject(HGDIOBJ object)
{
    if (BitmapObject* bitmap = FindBitmap(object)) {
        // Stock is reported as deleted but stays alive.
        if (bitmap->stock)
            return true;
        // A bitmap held by a live context is refused. A selectedIn naming a context already gone
        // no longer blocks deletion.
        if (bitmap->selectedIn != 0 && FindDc(HDC{bitmap->selectedIn}) != nullptr)
            return false;
        Objects().Erase(object.id);
        return true;
    }
    if (Objects().Find<BrushObject>(object.id) != nullptr) {
        Objects().Erase(object.id);
        return true;
    }
    return false;
}

int GetObject(HGDIOBJ object, BITMAP* out)
{
    const BitmapObject* bitmap = FindBitmap(object);
    if (bitmap == nullptr || out == nullptr)
        return 0;
    const PixelView view = bitmap->View();
    out->bmType = 0;
    out->bmWidth = view.width;
    out->bmHeight = view.height;
    out->bmWidthBytes = static_cast<std::int32_t>(view.stride);
    out->bmPlanes = 1;
    out->bmBitsPixel = static_cast<std::uint16_t>(view.bitCount);
    // Only sections expose their pixel memory.
    out->bmBits = bitmap->section ? bitmap->pixels.Data() : nullptr;
    return sizeof(BITMAP);
}

COLORREF GetPixel(HDC dc, int x, int y)
{
    const BitmapObject* bitmap = SurfaceOf(dc);
    if (bitmap == nullptr)
        return CLR_INVALID;
    const PixelView view = bitmap->View();
    if (!view.Contains(x, y))
        return CLR_INVALID;
    return ColorRefOf(ReadBgra(view, view.Row(y), x));
}

COLORREF SetPixel(HDC dc, int x, int y, COLORREF color)
{
    BitmapObject* bitmap = SurfaceOf(dc);
    if (bitmap == nullptr)
        return CLR_INVALID;
    const PixelView view = bitmap->WritableView();
    if (!view.Contains(x, y))
        return CLR_INVALID;
    StoreColor(view, view.Row(y), x, BgraOf(color));
    // Returns the colour actually stored after conversion. A monochrome bitmap, for example, reads
    // back black or white.
    return ColorRefOf(ReadBgra(view, view.Row(y), x));
}

HBRUSH CreateSolidBrush(COLORREF color)
{
    // The top byte is dropped, so a system-colour flag must be resolved beforehand, as
    // TCanvas::FillRect does.
    return HBRUSH{{Objects().Add(BrushObject{color & 0xFFFFFF})}};
}

int FillRect(HDC dc, const RECT* rect, HBRUSH brush)
{
    const BrushObject* fill = Objects().Find<BrushObject>(brush.id);
    BitmapObject* bitmap = SurfaceOf(dc);
    if (fill == nullptr || bitmap == nullptr || rect == nullptr)
        return 0;
    const PixelView view = bitmap->WritableView();
    // The rectangle is clamped to the bitmap, with right and bottom exclusive. An empty or
    // inverted rectangle fills nothing but still returns 1.
    const int left = std::max(rect->left, 0), right = std::min(rect->right, view.width);
    const int top = std::max(rect->top, 0), bottom = std::min(rect->bottom, view.height);
    const Bgra color = BgraOf(fill->color);
    for (int y = top; y < bottom; ++y) {
        std::uint8_t* row = view.Row(y);
        for (int x = left; x < right; ++x)
            StoreColor(view, row, x, color);
    }
    return 1;
}

COLORREF GetSysColor(int index)
{
    switch (index) {
    case COLOR_BTNFACE:
        return 0xF0F0F0;
    case COLOR_WINDOW:
        return 0xFFFFFF;
    case COLOR_WINDOWTEXT:
        return 0x000000;
    default:
        // Unknown indices give black.
        return 0;
    }
}

COLORREF ResolveColor(COLORREF color)
{
    // With the high bit set, the low byte is a system-colour index looked up by GetSysColor. Any
    // other colour passes through unchanged.
    return (color & 0x80000000u) ? GetSysColor(static_cast<int>(color & 0xFF)) : color;
}

} // namespace platform
