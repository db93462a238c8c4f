#pragma once
// A JPEG's icon images made straight from its decoder, with no bitmap of the
// whole picture: its header read once, then one streamed decode for the way
// asked for (the window's way by nearest pixel, or either way smoothly: by
// area, Lanczos 3 or Mitchell).

#include "convert/icon_images.h"
#include "convert/picture_notes.h"
#include "convert/size_entries.h"

#include <optional>
#include <span>
#include <string>

namespace convert {

// The entries of `path`, one per size; nothing when the picture cannot be
// streamed (it does not open, its header or data cannot be read, a size would
// get no pixel of it, or it is asked for by nearest pixel without a
// background), which leaves the reason, and the rows a broken file
// still yields, to the window's loader. Each size is fitted by the picture
// upright (its EXIF orientation); in the picture's own way its colour profile
// converts it to sRGB. When the data ended before the picture did, `notes`
// says what was missing; when its profile could not be used, why.
std::optional<MadeEntries> StreamedJpegEntries(const std::string& path, std::span<const int> sizes,
                                               const IconOptions& options, PictureNotes& notes);

} // namespace convert
