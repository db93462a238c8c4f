#pragma once
// The preview of a JPEG file painted straight from the decoder's rows, for
// the command-line converter: the picture is fitted and stretched exactly as
// PaintPreview does it, but only the rows the nearest-neighbour stretch takes
// are decoded (libjpeg skips the others), and no bitmap of the whole picture
// is ever made. Grayscale pictures are the exception to the skipping: their
// dithering carries each row's error into the next, so every row is decoded,
// one at a time, and only the sampled ones are kept. A picture whose EXIF
// orientation says it is seen turned is painted as the window paints its
// upright bitmap, from the stored rows its samples fall on.

#include "convert/jpeg_input.h"
#include "picture/raster_bitmap.h"
#include "platform/gdi_types.h"
#include "platform/result.h"

#include <memory>
#include <span>
#include <vector>

namespace convert {

// One device bitmap of size x size per size asked for, in that order.
using JpegCaptures = std::vector<std::unique_ptr<picture::TRasterBitmap>>;

// Each capture holding what PaintPreview with `background` paints of the
// picture of `input`, decoded. Fails when a capture cannot be made or the
// data cannot be decoded; whoever wants the JPEG reader's reason (and the rows
// a broken decode still gives) then loads the whole picture with it instead.
platform::Expected<JpegCaptures> PaintJpegPreviews(JpegInput& input, std::span<const int> sizes,
                                                   platform::COLORREF background);

} // namespace convert
