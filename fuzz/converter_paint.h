#pragma once
// What the converter does with a picture once a reader gave it: the preview
// painted into a small capture and made into an icon. The reader targets run
// it so that every odd picture a reader accepts also goes through the
// drawing code the converter would use.

#include "picture/raster_bitmap.h"

namespace fuzz {

// Paints `picture` at 16 x 16 over white and makes an icon of it, as the
// converter does; the icon is destroyed again. Nothing for an empty picture.
void PaintLikeTheConverter(picture::TRasterBitmap& picture);

} // namespace fuzz
