/*
 * Maps handles to the objects they stand for and builds bitmaps from headers. Every lookup goes
 * through the one table that Objects returns, and each kind of handle is looked up by its own
 * type. AddSection and MakeDeviceBitmap both go through MakeBitmap, which also sets the error code
 * when it fails.
 */
#include "platform/gdi_objects.h"

#include "platform/dib_layout.h"
#include "platform/gdi.h"

#include <cerrno>
#include <cstring>

namespace platform::detail {

ObjectTable& Objects()
{
    // A function-local static: it is built on first use, and every caller gets the same table.
    static ObjectTable table;
    return table;
}

// Find gives null when the id is absent or names another kind of object, so a brush handle never
// passes as a bitmap.
BitmapObject* FindBitmap(HGDIOBJ handle) { return Objects().Find<BitmapObject>(handle.id); }

DcObject* FindDc(HDC dc) { return Objects().Find<DcObject>(dc.id); }

IconObject* FindIcon(HICON icon) { return Objects().Find<IconObject>(icon.id); }

BitmapObject* SurfaceOf(HDC dc)
{
    DcObject* object = FindDc(dc);
    // A screen context has no bitmap to draw on, so drawing calls that need a surface fail for it.
    if (object == nullptr || object->screen)
        return nullptr;
    return FindBitmap(object->bitmap);
}

void Fail(std::uint32_t code) { SetLastError(code); }

HBITMAP AddSection(HDC dc, const BITMAPINFO* info, unsigned usage, void** bits, TPixelBlock* over)
{
    // Cleared first, so every failing path leaves the caller's pointer null.
    if (bits != nullptr)
        *bits = nullptr;
    // A null context is accepted; only a non-null context that is not in the table fails.
    if (info == nullptr || usage != DIB_RGB_COLORS || (dc && FindDc(dc) == nullptr) ||
        info->bmiHeader.biSize < sizeof(BITMAPINFOHEADER)) {
        Fail(EINVAL);
        return {};
    }
    auto bitmap = MakeBitmap(*info, over);
    if (!bitmap)
        return {};
    // Marks the bitmap as a DIB section, whose blits to other sections keep the fourth byte.
    bitmap->section = true;
    if (bits != nullptr)
        *bits = bitmap->pixels.Data();
    return HBITMAP{{Objects().Add(std::move(*bitmap))}};
}

std::optional<BitmapObject> MakeBitmap(const BITMAPINFO& info, TPixelBlock* over)
{
    BITMAPINFO layout = info;
    if (!IsDrawable(layout.bmiHeader)) {
        Fail(EINVAL);
        return std::nullopt;
    }
    const std::int64_t size = DibImageSize(layout.bmiHeader);
    // Kept as the layer's own header of these pixels, whatever else the caller's said.
    const BITMAPINFOHEADER& given = info.bmiHeader;
    // Only width, height, bit count, image size, compression and colours used carry over from the
    // caller's header.
    layout.bmiHeader = DibHeader(given.biWidth, given.biHeight, given.biBitCount, static_cast<std::uint32_t>(size),
                                 given.biCompression, given.biClrUsed);
    BitmapObject bitmap;
    bitmap.info = layout;
    const auto bytes = static_cast<std::size_t>(size);
    if (over != nullptr && over->Size() >= bytes) {
        // The block keeps its pixels; one that no one else holds gets an address of the bitmap's own.
        bitmap.pixels = std::move(*over);
        bitmap.pixels.Relocate();
        return bitmap;
    }
    bitmap.pixels = TPixelBlock::Allocate(bytes);
    if (!bitmap.pixels) {
        Fail(ENOMEM);
        return std::nullopt;
    }
    // A block too small to take over has its bytes copied to the front of the new memory and is
    // then emptied.
    if (over != nullptr && *over) {
        std::memcpy(bitmap.pixels.Data(), over->Data(), over->Size());
        *over = {};
    }
    return bitmap;
}

std::optional<BitmapObject> MakeDeviceBitmap(int width, int height, int bitCount)
{
    if (width <= 0 || height <= 0) {
        Fail(EINVAL);
        return std::nullopt;
    }
    BITMAPINFO info{};
    // A negative height makes the bitmap top-down.
    info.bmiHeader = DibHeader(width, -height, bitCount);
    if (bitCount == 1) {
        // Entry 0 stays black from the zeroed header, so index 1 is white.
        info.bmiColors[1] = {0xFF, 0xFF, 0xFF, 0};
    } else if (bitCount == 16) {
        // 16-bit displays lay pixels out 5-6-5.
        SetLayout565(info);
    }
    auto bitmap = MakeBitmap(info);
    if (bitmap)
        bitmap->monochrome = bitCount == 1;
    return bitmap;
}

} // namespace platform::detail
