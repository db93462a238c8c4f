#pragma once
// Loading a picture file by name: the reader is chosen by the file's
// extension. The picture loader element sends what this gives; the
// command-line converter can report it.

#include "picture/raster_bitmap.h"

#include <memory>
#include <string>
#include <string_view>

namespace picture {

struct TPictureLoad {
    // False: nothing is passed on (no such file, a folder, a FIFO, socket or
    // device, or an extension that no reader takes); Diagnostic says which.
    bool Loaded = false;
    // The picture to pass on when Loaded: empty after a failed read; null
    // when the reader has no bitmap to give.
    std::unique_ptr<TRasterBitmap> Bitmap;
    // Why nothing was loaded or why the bitmap is empty; empty after a good read.
    std::string Diagnostic;
};

// The name from its last "." to its end, dot included, with A to Z
// lower-cased and every other byte kept; "" when the name has no ".". Folders
// count: the dot of "pics.old/photo" starts ".old/photo".
std::string PictureExtension(std::string_view fileName);

// Whether the extension of `fileName` is one that LoadPicture has a reader for.
bool HasPictureReader(std::string_view fileName);

// Reads the file `fileName` (UTF-8 bytes, "/" separators) with the reader of
// its extension: ".bmp", ".ico", ".pcx", ".jpg" or ".jpeg".
TPictureLoad LoadPicture(const std::string& fileName);

} // namespace picture
