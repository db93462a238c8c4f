#pragma once
// PNG pictures for the converter, through libspng: every colour type and bit
// depth, interlaced or not, into 8-bit RGBA. 16-bit samples keep their high
// byte; tRNS becomes alpha; gamma is ignored; the colour profile and the
// orientation are handed on in the image's facts, not applied.
//
// A picture of more than kMaxPicturePixels, a bad CRC in a critical chunk, an
// ancillary chunk over kMaxPngChunkBytes, a chunk running past the end of the
// file, or a file cut short anywhere before its IEND chunk fails with a
// reason; nothing of a failed read is kept.

#include "picture/picture_formats.h"
#include "picture/read_step.h"
#include "picture/rgba/rgba_image.h"

#include <cstdint>
#include <span>
#include <string>

namespace picture {

// The largest ancillary chunk read, and the most memory all of them may take together.
inline constexpr std::size_t kMaxPngChunkBytes = std::size_t{4} << 20;
inline constexpr std::size_t kMaxPngChunkCache = std::size_t{16} << 20;

// Whether `bytes` start with the eight bytes every PNG file starts with (kPngSignature).
bool HasPngSignature(std::span<const std::uint8_t> bytes);

Expected<RgbaImage> ReadPng(std::span<const std::uint8_t> bytes);
Expected<RgbaImage> ReadPngFile(const std::string& path);

} // namespace picture
