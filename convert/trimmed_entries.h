#pragma once
// The icon of a picture whose plain borders are cropped first (trim.h): the
// picture is held whole in RGBA, trimmed in place, and every size is made
// from what is left, the one way or the other. On white that is the window's
// fitting and sampling of the cropped picture, flattened and white keyed.

#include "convert/icon_images.h"
#include "convert/size_entries.h"
#include "picture/raster_bitmap.h"
#include "picture/rgba/rgba_image.h"

#include <span>
#include <vector>

namespace convert {

// Every size of `picture` once its borders are cropped.
MadeEntries TrimmedEntries(picture::RgbaImage picture, std::span<const int> sizes, bool onWhite,
                           const IconOptions& options);

// The same for a picture the window's readers made (the colours the window
// draws, opaque); on white by nearest pixel, icons the window's icon maker
// makes and stored as the window stores them, as the untrimmed picture's are.
MadeEntries TrimmedWindowEntries(picture::TRasterBitmap& bitmap, std::span<const int> sizes, bool onWhite,
                                 const IconOptions& options);

} // namespace convert
