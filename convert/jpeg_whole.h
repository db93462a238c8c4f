#pragma once
// A JPEG read whole by the converter's own decoding, as its author saw it:
// full size, no colour map, its colour converted through its embedded
// profile when colour is managed, and turned upright. For the picture's own
// way where the streamed scaling does not serve (nearest pixel, trimming),
// so that those see the same colour and the same turn as the smooth path.

#include "convert/picture_notes.h"
#include "picture/rgba/rgba_image.h"

#include <optional>
#include <string>

namespace convert {

// The picture at `path`, opaque, upright; nothing when it cannot be opened
// or decoded, which leaves the reason, and the rows a broken file still
// yields, to the window's loader. `notes` says when its data ended early or
// its profile was not used.
std::optional<picture::RgbaImage> WholeJpegAsAuthorSaw(const std::string& path, bool manageColour,
                                                       PictureNotes& notes);

} // namespace convert
