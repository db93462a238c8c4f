#pragma once
// A JPEG file scaled smoothly (area averaging, or a Lanczos 3 or Mitchell
// kernel) to one or more sizes at once, with libjpeg's own DCT scaling doing
// the first, cheap reduction: the picture is decoded at the smallest of
// 1/8 .. 8/8 that keeps it at least kDctScalingMargin times every size asked
// for, one row at a time, and every row goes straight into the scalers. No
// bitmap of the picture is made. A picture stored turned (its EXIF
// orientation) is held whole at the DCT scale, turned upright, then scaled.

#include "colour/srgb_transform.h"
#include "convert/icon_pixels.h"
#include "convert/jpeg_input.h"
#include "convert/linear_light.h"
#include "platform/result.h"
#include "picture/rgba/rgba_image.h"

#include <cstdint>
#include <span>
#include <utility>
#include <vector>

namespace convert {

// How much larger than the result the DCT-scaled picture stays (see the tests
// against Pillow's box scaling of the full picture).
inline constexpr int kDctScalingMargin = 3;

// The eighths (1 to 8) a picture of width x height is decoded at so that it
// stays at least kDctScalingMargin times each of `targets` (width, height).
int DctScaleEighths(std::int32_t width, std::int32_t height,
                    std::span<const std::pair<std::int32_t, std::int32_t>> targets);

// The picture of `input`, upright by its orientation, decoded and scaled
// with `filter` (any but Nearest) to each of `targets` (upright width,
// height, each positive), in order; in linear light the DCT reduction stays
// as it is and only the smooth scaling after it decodes sRGB. Each row goes
// through `transform` (see JpegRows), when given, before it is scaled.
platform::Expected<std::vector<picture::RgbaImage>>
ScaleJpegSmoothly(JpegInput& input, std::span<const std::pair<std::int32_t, std::int32_t>> targets, Filter filter,
                  Light light = Light::Srgb, const colour::SrgbTransform* transform = nullptr);

} // namespace convert
