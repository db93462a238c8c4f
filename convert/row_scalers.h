#pragma once
// One decode for every size: each row of a picture, as its decoder gives it
// (top first), goes to one scaler per target size (nearest pixel, area
// averaging, Lanczos 3 or Mitchell; a whole-number enlargement by nearest
// pixel whatever the filter, as Scale does), and each scaler holds only its
// output. The results equal Scale on the whole picture, byte for byte.

#include "convert/area_scaler.h"
#include "convert/icon_pixels.h"
#include "convert/linear_light.h"
#include "convert/nearest_rows.h"
#include "convert/resample.h"
#include "picture/rgba/rgba_image.h"

#include <cstdint>
#include <span>
#include <utility>
#include <type_traits>
#include <variant>
#include <vector>

namespace convert {

// Width and height of one target.
using ScaleTarget = std::pair<std::int32_t, std::int32_t>;

class RowScalers {
public:
    // The source's sizes positive; a target with a side of 0 or less gets an empty image.
    RowScalers(std::int32_t sourceWidth, std::int32_t sourceHeight, std::span<const ScaleTarget> targets,
               Filter filter, Light light = Light::Srgb);

    // Source row `y` (RGBA, straight alpha, sourceWidth pixels); each row once, top first.
    void AddRow(std::int32_t y, const std::uint8_t* rgba);
    // Every pixel alpha 255.
    void AddOpaqueRow(std::int32_t y, const std::uint8_t* rgb, int bytesPerPixel, bool bgr);

    // The scaled pictures, in the targets' order, once every row was added.
    std::vector<picture::RgbaImage> Results() const;

private:
    using Scaler = std::variant<std::monostate, NearestRows, AreaScaler, Resampler>;
    std::vector<Scaler> scalers_;
};

} // namespace convert
