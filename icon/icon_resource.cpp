#include "icon/icon_resource.h"

#include "icon/icon_object.h"
#include "platform/gdi.h"
#include "platform/resources.h"
#include "platform/stream.h"

#include <vector>

namespace icon {

platform::UniqueIcon LoadIconResource(std::string_view name)
{
    const std::span<const std::uint8_t> bytes = platform::FindResource(name);
    if (bytes.empty())
        return {};
    platform::TMemoryStream stream(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
    TIconObject icon;
    icon.SetSize(0);
    icon.LoadFromStream(stream);
    if (icon.IsEmpty())
        return {};
    // The object destroys its own handle; the caller gets a copy to own.
    return platform::UniqueIcon(platform::CopyImage(icon.Handle(), platform::IMAGE_ICON, 0, 0, 0));
}

} // namespace icon
