#pragma once
// The steps from a picture to the pixels of one N x N icon image: the picture
// fitted as the preview fits it (or to the nearest pixel), scaled (nearest pixel by the blits' rule, area
// averaging, or a Lanczos 3 or Mitchell kernel), set on transparent or
// flattened onto white, and white keyed.

#include "convert/linear_light.h"
#include "picture/rgba/rgba_image.h"
#include "platform/gdi_types.h"

#include <cstdint>
#include <functional>

namespace convert {

enum class Filter { Nearest, Area, Lanczos, Mitchell };

// Where the picture goes in a size x size icon made the window's way: the
// preview's own fitting, with its two equal bands.
platform::RECT FittedRect(std::int32_t pictureWidth, std::int32_t pictureHeight, std::int32_t size);

// Where the picture goes in a size x size icon of its own transparency: the
// long side takes all `size` pixels, the short side the nearest whole number
// to size * short / long (a half rounds up, never less than 1), placed
// (size - short) / 2 (truncated) from the top or left, so that an odd band
// pixel goes below or to the right. Empty (in the middle) when a side of the
// picture is 0 or less.
platform::RECT OwnFittedRect(std::int32_t pictureWidth, std::int32_t pictureHeight, std::int32_t size);

// The one or the other fitting.
inline platform::RECT FittedRect(std::int32_t pictureWidth, std::int32_t pictureHeight, std::int32_t size,
                                 bool onWhite)
{
    return onWhite ? FittedRect(pictureWidth, pictureHeight, size) : OwnFittedRect(pictureWidth, pictureHeight, size);
}

// Whether width x height is the source a whole number of times on both axes (once included).
bool IsWholeEnlargement(std::int32_t sourceWidth, std::int32_t sourceHeight, std::int32_t width, std::int32_t height);

// A picture of sourceWidth x sourceHeight sampled by nearest pixel to width x
// height (both positive), each sample's pixel given by `pixelAt(x, y)` of
// the picture: the sampling of Scale, for pictures not held as one image.
picture::RgbaImage SampleNearest(std::int32_t sourceWidth, std::int32_t sourceHeight, std::int32_t width,
                                 std::int32_t height,
                                 const std::function<const std::uint8_t*(std::int32_t x, std::int32_t y)>& pixelAt);

// The whole picture scaled to width x height with `filter`; by nearest pixel
// whatever the filter when that is a whole enlargement.
picture::RgbaImage Scale(const picture::RgbaImage& source, std::int32_t width, std::int32_t height, Filter filter,
                         Light light = Light::Srgb);

// A size x size image, fully transparent (0, 0, 0, 0) outside `where`, `scaled` inside.
picture::RgbaImage Place(const picture::RgbaImage& scaled, const platform::RECT& where, std::int32_t size);

// Every pixel composed over white, alpha 255 (rounded to nearest).
void FlattenOnWhite(picture::RgbaImage& image);

// Pure white becomes transparent, everything else opaque: the window's icons.
// With a tolerance every near-white pixel (IsNearWhite) goes transparent too.
void KeyWhite(picture::RgbaImage& image, int whiteTolerance = 0);

// Fully transparent pixels become 0, 0, 0, 0.
void ClearTransparent(picture::RgbaImage& image);

} // namespace convert
