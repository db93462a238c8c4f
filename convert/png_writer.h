#pragma once
// An RGBA picture as a PNG file in memory (8-bit RGBA, not interlaced), for
// the PNG-compressed images of an icon.

#include "platform/result.h"
#include "picture/rgba/rgba_image.h"

#include <cstdint>
#include <vector>

namespace convert {

platform::Expected<std::vector<std::uint8_t>> EncodePng(const picture::RgbaImage& image);

} // namespace convert
