#pragma once
// Nearest-pixel scaling of a picture whose rows arrive one at a time, top
// first (a decoder can stream them): each output pixel takes the source pixel
// platform::NearestSourceIndex picks on both axes, as Scale does from a whole
// picture, so a source row nobody picks is passed over. Only the output is held.

#include "picture/rgba/rgba_image.h"

#include <cstdint>
#include <vector>

namespace convert {

class NearestRows {
public:
    // All sizes positive.
    NearestRows(std::int32_t sourceWidth, std::int32_t sourceHeight, std::int32_t width, std::int32_t height);

    // Source row `y` (RGBA, sourceWidth pixels); rows come top first.
    void AddRow(std::int32_t y, const std::uint8_t* rgba);
    // Every pixel alpha 255.
    void AddOpaqueRow(std::int32_t y, const std::uint8_t* rgb, int bytesPerPixel, bool bgr);

    // The scaled picture, once every row was added.
    picture::RgbaImage Result() const { return image_; }

private:
    // Each output row that takes source row `y`, filled by `fill` (the row's pixels).
    template <typename Fill>
    void ForRowsOf(std::int32_t y, Fill fill);

    std::int32_t sourceHeight_;
    std::vector<std::int32_t> columns_; // the source column of each output column
    std::int32_t nextRow_ = 0;          // the first output row not yet filled
    picture::RgbaImage image_;
};

} // namespace convert
