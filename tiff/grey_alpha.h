#pragma once
// libtiff's RGBA interface converts 16-bit grey with an alpha sample but drops
// the alpha (every pixel comes out opaque); these read it themselves.

#include <tiffio.h>

namespace tiffmodule {

// Whether `image` is such a picture.
bool DropsAlpha(const TIFFRGBAImage& image);

// Writes the alpha of such a picture, its high byte, into every fourth byte of
// `rgba` (width x height pixels, rows as stored); false when the file's data
// cannot be read, libtiff's error having gone to the handle's handler.
bool ReadSixteenBitAlpha(TIFF* file, int width, int height, unsigned char* rgba);

} // namespace tiffmodule
