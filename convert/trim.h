#pragma once
// Trimming a picture's plain borders: the whole rows at the top and bottom and
// the whole columns at the left and right that hold nothing but border
// pixels. In a picture with transparency a border pixel is a fully
// transparent one; in a fully opaque picture it is one of the top-left
// pixel's colour, within kTrimColourTolerance levels on every channel.

#include "picture/rgba/rgba_image.h"
#include "platform/gdi_types.h"

namespace convert {

inline constexpr int kTrimColourTolerance = 8;

// The bounding box of the pixels that are not border; the whole picture when
// every pixel is border (nothing would be left) or the picture is empty.
platform::RECT TrimmedBounds(const picture::RgbaImage& picture);

// Cuts the picture down to `bounds` (which lie inside it) in place: the kept
// rows move up within the same memory, so no second picture is ever held.
void Crop(picture::RgbaImage& picture, const platform::RECT& bounds);

// Crops the picture to its TrimmedBounds.
void Trim(picture::RgbaImage& picture);

// A trimmed copy of `picture`, made from its kept pixels alone.
picture::RgbaImage Trimmed(const picture::RgbaImage& picture);

} // namespace convert
