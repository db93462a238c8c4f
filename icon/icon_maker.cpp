#include "icon/icon_maker.h"

#include "platform/gdi.h"
#include "platform/gdi_scope.h"

namespace icon {

using picture::TRasterBitmap;

platform::UniqueIcon MakeIconFromBitmap(const TRasterBitmap& source, platform::COLORREF transparentColor)
{
    return MakeIconFromBitmap(&source, transparentColor);
}

platform::UniqueIcon MakeIconFromBitmap(const TRasterBitmap* source, platform::COLORREF transparentColor)
{
    const auto color = TRasterBitmap::CreateDeviceBitmap(0, 0);
    color->Assign(source);
    const auto mask = TRasterBitmap::CreateDeviceBitmap(0, 0);
    mask->Assign(source);
    mask->ConvertToMask(transparentColor);

    // Transparent pixels go black in the colour image, so that drawing with the
    // mask leaves the background unchanged there.
    for (int x = 0; x < color->Width(); ++x)
        for (int y = 0; y < color->Height(); ++y)
            if (color->ReadPixel(x, y) == transparentColor)
                color->WritePixel(x, y, 0);

    const platform::ICONINFO info{true, 0, 0, mask->GetHandle(), color->GetHandle()};
    return platform::UniqueIcon(platform::CreateIconIndirect(&info));
}

} // namespace icon
