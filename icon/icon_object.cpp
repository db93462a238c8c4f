#include "icon/icon_object.h"

#include "platform/gdi.h"
#include "platform/gdi_scope.h"

namespace icon {

std::unique_ptr<TIconObject> TIconObject::CreateIconObject() { return std::make_unique<TIconObject>(); }

TIconObject::~TIconObject() { Clear(); }

void TIconObject::Clear()
{
    if (handle_ && !shared_)
        platform::DestroyIcon(handle_);
    handle_ = {};
    shared_ = false;
}

void TIconObject::SetHandle(platform::HICON handle)
{
    if (handle == handle_)
        return;
    Clear();
    handle_ = handle;
    if (!handle_)
        return;
    platform::ICONINFO info{};
    if (!platform::GetIconInfo(handle_, &info))
        return;
    const platform::UniqueBitmap mask(info.hbmMask);
    const platform::UniqueBitmap colour(info.hbmColor);
    platform::BITMAP layout{};
    if (platform::GetObject(mask.Get(), &layout))
        size_ = layout.bmWidth;
}

} // namespace icon
