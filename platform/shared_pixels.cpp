/*
 * Thin entry points over the bitmap objects. A section is created through AddSection with the
 * caller's block. Sharing or owning pixels first looks the handle up and rejects anything that is
 * not a section.
 */
#include "platform/shared_pixels.h"

#include "platform/gdi_objects.h"

namespace platform {

using namespace detail;

HBITMAP CreateDIBSectionOver(HDC dc, const BITMAPINFO* info, TPixelBlock& pixels, void** bits)
{
    return AddSection(dc, info, DIB_RGB_COLORS, bits, &pixels);
}

TPixelBlock ShareSectionPixels(HBITMAP section)
{
    const BitmapObject* bitmap = FindBitmap(section);
    if (bitmap == nullptr || !bitmap->section)
        return {};
    return bitmap->pixels.Share();
}

bool OwnSectionPixels(HBITMAP section)
{
    BitmapObject* bitmap = FindBitmap(section);
    return bitmap != nullptr && bitmap->section && bitmap->pixels.MakeOwn();
}

} // namespace platform
