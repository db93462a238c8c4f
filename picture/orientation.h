#pragma once
// How a picture is turned to be seen upright: the eight values of the EXIF
// orientation tag, which cameras and phones write instead of turning the
// pixels. Value 1 (or no tag) is the rows as stored; 5 to 8 swap the sides.

#include <cstdint>
#include <span>

namespace picture {

struct RgbaImage;

enum class Orientation : std::uint8_t {
    AsStored = 1,
    Mirrored = 2,       // left and right exchanged
    UpsideDown = 3,     // turned by 180 degrees
    Flipped = 4,        // top and bottom exchanged
    Transposed = 5,     // mirrored across the diagonal from the top left
    TurnedRight = 6,    // shown turned a quarter clockwise
    Transversed = 7,    // mirrored across the diagonal from the top right
    TurnedLeft = 8,     // shown turned a quarter anticlockwise
};

// The tag's value as an orientation; AsStored for anything but 1 to 8.
Orientation OrientationFromTag(unsigned value);

// Whether the upright picture's width is the stored height.
inline bool SwapsSides(Orientation orientation)
{
    return static_cast<int>(orientation) >= 5;
}

// The upright size of a stored width x height picture.
struct TurnedSize {
    std::int32_t width;
    std::int32_t height;
};
TurnedSize TurnedSizeOf(Orientation orientation, std::int32_t width, std::int32_t height);

// Where the stored row `y` of a width x height picture lands upright: its
// first pixel at (x, y) of the upright picture, each next pixel a step of
// (dx, dy) further (a row for 1 to 4, a column for 5 to 8).
struct TurnedRow {
    std::int32_t x;
    std::int32_t y;
    std::int32_t dx;
    std::int32_t dy;
};
TurnedRow TurnRow(Orientation orientation, std::int32_t width, std::int32_t height, std::int32_t y);

// The stored pixel shown at (x, y) of the upright picture.
struct StoredPoint {
    std::int32_t x;
    std::int32_t y;
};
StoredPoint StoredPointOf(Orientation orientation, std::int32_t width, std::int32_t height, std::int32_t x,
                          std::int32_t y);

// The picture upright: the same pixels, turned (the picture itself when AsStored).
RgbaImage Turned(RgbaImage stored, Orientation orientation);

// The orientation an EXIF block gives: TIFF-structured data (byte order
// mark, IFD0), with or without the "Exif\0\0" a JPEG's APP1 puts before it.
// AsStored when it has no orientation tag or cannot be read.
Orientation ExifOrientation(std::span<const std::uint8_t> exif);

} // namespace picture
