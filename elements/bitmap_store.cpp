/*
 * Holds one owned TRasterBitmap, made empty on its first load or query. DoLoad copies into it, and
 * OfferBitmap hands out that same object.
 */
#include "elements/bitmap_store.h"

#include "picture/raster_bitmap.h"

namespace elements {

// Both are defaulted here, where TRasterBitmap is a complete type, so the unique_ptr can delete
// it.
THIBitmap::THIBitmap() = default;
THIBitmap::~THIBitmap() = default;

picture::TRasterBitmap& THIBitmap::EnsureKept()
{
    if (!kept_)
        kept_ = picture::TRasterBitmap::CreateDeviceBitmap(0, 0);
    return *kept_;
}

void THIBitmap::DoLoad(TData& value)
{
    picture::TRasterBitmap& kept = EnsureKept();
    if (value.Kind() == vkBitmap)
        kept.Assign(ValueToBitmap(value));
}

void THIBitmap::OfferBitmap(TData& value)
{
    value = TData::Bitmap(&EnsureKept());
}

std::vector<TPoint> THIBitmap::Points()
{
    return {InputPoint("doLoad", Route<&THIBitmap::DoLoad>), ValuePoint("Bitmap", Route<&THIBitmap::OfferBitmap>)};
}

} // namespace elements
