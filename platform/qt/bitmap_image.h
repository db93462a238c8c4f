#pragma once
// Pixels between the raster layer and Qt: what Qt shows of a surface, and
// what a grab of the screen becomes in the raster layer.

#include "platform/gdi_types.h"

class QImage;

namespace platform {

// The pixels of a bitmap as a QImage of its size (RGB32); a null image when
// the bitmap cannot be read.
QImage ImageOfBitmap(HBITMAP bitmap);
// A new device-dependent bitmap holding the image's pixels; the caller owns it.
HBITMAP DeviceBitmapOfImage(const QImage& image);
// The icon as an image with alpha: transparent where its mask is set. A null
// image for an icon that cannot be read.
QImage ImageOfIcon(HICON icon);

} // namespace platform
