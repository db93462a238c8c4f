/*
 * Creates icon objects and sets their handle: the object takes the icon, then its size becomes the
 * width of the icon's mask.
 */
#include "icon/icon_object.h"

#include "platform/gdi.h"
#include "platform/gdi_scope.h"

namespace icon {

std::unique_ptr<TIconObject> TIconObject::CreateIconObject() { return std::make_unique<TIconObject>(); }

void TIconObject::SetHandle(platform::HICON handle)
{
    if (!icon_.Hold(handle) || !handle)
        return;
    platform::ICONINFO info{};
    if (!platform::GetIconInfo(handle, &info))
        return;
    // GetIconInfo hands back new bitmaps; these wrappers free them on return.
    const platform::UniqueBitmap mask(info.hbmMask);
    const platform::UniqueBitmap colour(info.hbmColor);
    platform::BITMAP layout{};
    if (platform::GetObject(mask.Get(), &layout))
        size_ = layout.bmWidth;
}

} // namespace icon
