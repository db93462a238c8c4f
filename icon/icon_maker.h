#pragma once
// Making an icon from a picture: the one rule that the window and the
// command-line converter share.

#include "picture/raster_bitmap.h"
#include "platform/gdi_scope.h"

namespace icon {

// A new icon of the picture's size, owned by the value returned, in which
// every pixel exactly equal to `transparentColor` is transparent (mask 1, colour
// black) and every other pixel opaque with its colour. `source` is only read.
// An empty picture gives no icon.
platform::UniqueIcon MakeIconFromBitmap(const picture::TRasterBitmap& source, platform::COLORREF transparentColor);
// The same for a picture that may be missing: the copies are made with
// Assign(source), and a null source, like an empty one, leaves them empty and gives no icon.
platform::UniqueIcon MakeIconFromBitmap(const picture::TRasterBitmap* source, platform::COLORREF transparentColor);

} // namespace icon
