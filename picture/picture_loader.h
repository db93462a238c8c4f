#pragma once
// Loading a picture file by name: the reader is chosen by the file's
// extension, or given by the caller. The picture loader element sends what
// this gives; the command-line converter, which picks the reader by the
// file's first bytes, can report it.

#include "picture/picture_formats.h"
#include "picture/raster_bitmap.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace picture {

struct TPictureLoad {
    // True when the loader sends a value on: a bitmap, an empty one after a
    // failed read, or none. False for no such file, a folder, a FIFO, socket
    // or device, or an extension that no reader takes; Diagnostic says which.
    bool Sent = false;
    // The picture sent: empty after a failed read; null when the reader has
    // no bitmap to give.
    std::unique_ptr<TRasterBitmap> Bitmap;
    // Why nothing was sent or why the bitmap is empty; empty after a good read.
    std::string Diagnostic;
    // When the data ended before the picture did and the bitmap holds what was
    // read before that: what is missing ("12 of 480 rows missing"); else empty.
    std::string CutShort;

    // True when what was sent is a picture to draw.
    bool Shown() const;
};

// The name from its last "." to its end, dot included, with A to Z
// lower-cased and every other byte kept; "" when the name has no ".". Folders
// count: the dot of "pics.old/photo" starts ".old/photo".
std::string PictureExtension(std::string_view fileName);

// Whether the extension of `fileName` is one that LoadPicture has a reader for.
bool HasPictureReader(std::string_view fileName);

// Why nothing is passed on for `extension` (as PictureExtension gives it): it
// has none, or no reader takes it.
std::string NoReaderFor(std::string_view extension);

// Why `fileName` is no picture file to read ("no such file", "is a folder, not
// a picture", "not a regular file", or the system's reason); nothing when it may be read.
std::optional<std::string> PictureFileProblem(const std::string& fileName);

// Reads the file `fileName` (UTF-8 bytes, "/" separators) with the reader that
// the window's row of kPictureFormats gives its extension. A read that runs out
// of memory sends what a failed read of that reader sends, "No memory" saying why.
TPictureLoad LoadPicture(const std::string& fileName);

// Reads the file `fileName` with the window's reader of `reader`, whatever its
// extension; a reader the window's loader does not have sends nothing.
TPictureLoad LoadPicture(const std::string& fileName, PictureReader reader);

} // namespace picture
