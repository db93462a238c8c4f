#pragma once
// A PNG's icon images, one per size, from one decode: a picture that is not
// interlaced and stands upright as stored streams its rows into one scaler
// per size (no bitmap of the whole picture is made), each row converted
// through its colour profile first; an interlaced or turned one is decoded
// whole and each size scaled from it. Either way the images are those
// IconPixels makes from the whole picture as its author saw it, byte for byte.

#include "convert/icon_images.h"
#include "convert/picture_notes.h"
#include "picture/rgba/rgba_image.h"
#include "platform/result.h"

#include <span>
#include <string>
#include <vector>

namespace convert {

// The size x size image of each of `sizes`, made the one way or the other
// with the filter, light and white tolerance of `options`; why the file
// cannot be read when it cannot. `notes` says why its profile was not used.
platform::Expected<std::vector<picture::RgbaImage>> PngIconImages(const std::string& path, std::span<const int> sizes,
                                                                  bool onWhite, const IconOptions& options,
                                                                  PictureNotes& notes);

} // namespace convert
