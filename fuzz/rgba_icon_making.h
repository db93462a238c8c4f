#pragma once
// What the converter does with an RGBA picture its own readers gave: icon
// images made both ways, by every filter, stored classic and PNG-compressed,
// and the PNG read back. The RGBA reader targets run it on
// every picture they accept.

#include "platform/result.h"
#include "picture/rgba/rgba_image.h"

#include <cstddef>
#include <cstdint>

namespace fuzz {

// Each picture an RGBA reader target accepts is scaled eight times (two ways,
// four filters), each stored twice: inputs declaring more pixels than this are skipped
// so that the fuzzer runs many inputs a second. Large pictures are the
// readers' bounded-resource tests' business.
inline constexpr std::uint64_t kMaxRgbaPixels = std::uint64_t{1} << 20;

// Pixels a PNG header at `at` declares (width x height); 0 when there is no header there.
std::uint64_t PngDeclaredPixels(const std::uint8_t* data, std::size_t size, std::size_t at);

// Aborts when a promise of the icon making breaks.
void MakeIconImages(const picture::RgbaImage& picture);

// A reader's result: a failure must say why; a picture goes through MakeIconImages.
void CheckReadAndMake(const platform::Expected<picture::RgbaImage>& read);

} // namespace fuzz
