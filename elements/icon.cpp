#include "elements/icon.h"

#include "icon/icon_maker.h"
#include "icon/icon_resource.h"

namespace elements {

THIIcon::THIIcon() : Icon(icon::TIconObject::CreateIconObject())
{
    Icon->SetHandle(icon::LoadIconResource("VORO").Release());
}

void THIIcon::DoBitmapToIcon(TData& value)
{
    // Only a bitmap value is taken; one that holds no bitmap makes no icon, and the held one goes.
    if (value.Kind() != vkBitmap)
        return;
    platform::UniqueIcon made = icon::MakeIconFromBitmap(ValueToBitmap(value), TransparentColor);
    if (!Icon)
        Icon = icon::TIconObject::CreateIconObject();
    Icon->SetHandle(made.Release());
}

void THIIcon::DoSave(TData& value)
{
    if (!Icon)
        return;
    Icon->SaveToFile(ReadText(value, FileNameLink));
}

std::vector<TPoint> THIIcon::Points()
{
    return {InputPoint("doBitmapToIcon", Route<&THIIcon::DoBitmapToIcon>),
            InputPoint("doSave", Route<&THIIcon::DoSave>), DataLinkPoint("FileName", FileNameLink)};
}

} // namespace elements
