#pragma once
// An RGBA picture as a PNG file in memory (8-bit RGBA, not interlaced), for
// the PNG-compressed images of an icon.

#include "picture/read_step.h"
#include "picture/rgba_image.h"

#include <cstdint>
#include <vector>

namespace convert {

picture::Expected<std::vector<std::uint8_t>> EncodePng(const picture::RgbaImage& image);

} // namespace convert
