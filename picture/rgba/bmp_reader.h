#pragma once
// The converter's own BMP reader, for the files the window's reader refuses or
// cannot draw: 52-, 56-, 108- and 124-byte headers with their channel masks
// (alpha included), bit fields after a 40-byte header, RLE8 and RLE4, 2 bits
// per pixel; and the 12- and 40-byte files the window reads as well.
//
// Alpha comes only from an alpha mask (in the header, or the fourth mask of
// alpha bit fields); a picture whose alpha values are all 0 is taken as opaque,
// as the writers that leave the alpha byte unused intend. The pixels an RLE
// stream skips are transparent; pixel data cut short keeps the rows it has,
// and the image's cutShort says how many it lacks.
//
// A 124-byte header's embedded ICC profile goes into the image's facts when it
// lies wholly inside the file; a linked one, naming a file, is never opened.

#include "picture/read_step.h"
#include "picture/rgba/rgba_image.h"

#include <cstdint>
#include <span>
#include <string>

namespace picture {

Expected<RgbaImage> ReadRgbaBmp(std::span<const std::uint8_t> bytes);
Expected<RgbaImage> ReadRgbaBmpFile(const std::string& path);

} // namespace picture
