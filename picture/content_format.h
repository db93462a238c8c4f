#pragma once
// A picture file's format as its first bytes tell it, and as its name tells it
// where they say nothing: how the converter picks the reader, so that a PNG
// named .jpg is read as the PNG it is.

#include "picture/picture_formats.h"

#include <string>

namespace picture {

// The row of kPictureFormats that `program` reads the file at `path` with: the
// one whose signature starts the file, else the one of its extension (so a
// PCX, which has no signature, or a file too broken to show one, or one that
// cannot be opened, goes to the reader its name gives, which says what is
// wrong); null when neither places it.
const PictureFormat* FormatOfFile(const std::string& path, PictureProgram program);

} // namespace picture
