#include "icon/icon_object.h"

#include "platform/gdi.h"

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

} // namespace icon
