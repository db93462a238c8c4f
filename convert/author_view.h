#pragma once
// A picture as its author saw it: its colour converted to sRGB through the
// profile embedded in its file, then turned upright by its orientation. Only
// the converter's own way manages colour (the window's way shows the stored
// values, as the window does); both ways turn.

#include "colour/srgb_transform.h"
#include "convert/icon_images.h"
#include "convert/picture_notes.h"
#include "convert/size_entries.h"
#include "picture/rgba/rgba_image.h"

#include <cstdint>
#include <optional>
#include <span>

namespace convert {

// Whether a picture made one way or the other with `options` has its colour managed.
inline bool ManagesColour(const IconOptions& options, bool onWhite)
{
    return options.manageColour && !onWhite;
}

// The conversion of `profile` for pixels in `layout`; nothing when there is
// no profile, colour is not managed, or the profile cannot be used, which
// `notes` then says.
std::optional<colour::SrgbTransform> ProfileTransform(std::span<const std::uint8_t> profile,
                                                      colour::PixelLayout layout, bool manageColour,
                                                      PictureNotes& notes);

// `stored` (its facts as its reader gave them) with its colour converted
// when `manageColour`, then upright.
picture::RgbaImage AsAuthorSaw(picture::RgbaImage stored, bool manageColour, PictureNotes& notes);

// The colour step of AsAuthorSaw alone, in place: `image` stays as stored,
// its facts keep the orientation.
void ConvertToSrgb(picture::RgbaImage& image, bool manageColour, PictureNotes& notes);

// What IconPixels makes of the upright picture, made from `stored` (its
// colour already converted) without turning the whole picture, which would
// be a second bitmap of its full size: by nearest pixel each icon pixel is
// sampled from where it is stored; a smooth filter scales the stored picture
// to the fitted size with its sides as stored, and only that is turned.
picture::RgbaImage UprightIconPixels(const picture::RgbaImage& stored, picture::Orientation orientation,
                                     std::int32_t size, bool onWhite, Filter filter, Light light,
                                     int whiteTolerance);

// Every size of `stored` seen upright: UprightIconPixels, stored as `options` asks.
MadeEntries UprightEntries(const picture::RgbaImage& stored, picture::Orientation orientation,
                           std::span<const int> sizes, bool onWhite, const IconOptions& options);

} // namespace convert
