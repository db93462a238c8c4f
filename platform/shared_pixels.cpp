#include "platform/shared_pixels.h"

#include "platform/gdi_objects.h"

namespace platform {

using namespace detail;

HBITMAP CreateDIBSectionOver(HDC dc, const BITMAPINFO* info, TPixelBlock& pixels, void** bits)
{
    if (bits != nullptr)
        *bits = nullptr;
    if (!IsSectionRequest(dc, info, DIB_RGB_COLORS))
        return {};
    auto bitmap = MakeBitmap(*info, &pixels);
    if (!bitmap)
        return {};
    bitmap->section = true;
    if (bits != nullptr)
        *bits = bitmap->pixels.Data();
    return HBITMAP{{Objects().Add(std::move(*bitmap))}};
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
