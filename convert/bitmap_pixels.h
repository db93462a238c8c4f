#pragma once
// A picture the window's readers made, as opaque RGBA: the colours the window
// draws, for the converter's scaling and its pictures' own transparency.

#include "picture/raster_bitmap.h"
#include "platform/result.h"
#include "picture/rgba/rgba_image.h"

namespace convert {

platform::Expected<picture::RgbaImage> OpaquePixelsOf(picture::TRasterBitmap& bitmap);

} // namespace convert
