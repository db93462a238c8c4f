#pragma once
// The preview of a JPEG file painted straight from the decoder's rows, for
// the command-line converter: the picture is fitted and stretched exactly as
// PaintPreview does it, but only the rows the nearest-neighbour stretch takes
// are decoded (libjpeg skips the others), and no bitmap of the whole picture
// is ever made. Grayscale pictures are the exception to the skipping: their
// dithering carries each row's error into the next, so every row is decoded,
// one at a time, and only the sampled ones are kept.

#include "picture/raster_bitmap.h"
#include "platform/gdi_types.h"

#include <memory>
#include <span>
#include <string>
#include <vector>

namespace convert {

struct TJpegPreviews {
    // False when anything failed: the file does not open, its header or data
    // cannot be read, the picture is too large, or a capture cannot be made.
    // Whoever wants the reason (and the rows a broken decode still gives)
    // loads the whole picture with the JPEG reader instead.
    bool painted = false;
    // One device bitmap of size x size per size asked for, in that order, each
    // holding what PaintPreview with `background` paints of the decoded picture.
    std::vector<std::unique_ptr<picture::TRasterBitmap>> captures;
};

TJpegPreviews PaintJpegPreviews(const std::string& path, std::span<const int> sizes, platform::COLORREF background);

} // namespace convert
