#pragma once
// Area averaging ("box" scaling with fractional edges): each output pixel is
// the mean of the source area it covers, weighted by how much of each source
// pixel lies inside, computed on alpha-premultiplied values and rounded to
// nearest. Rows are fed one at a time, top first, so a decoder can stream
// them; only the output is held, as sums. In linear light each colour is
// decoded before it is premultiplied and the straight mean encoded back.

#include "convert/linear_light.h"
#include "picture/rgba/rgba_image.h"

#include <cstdint>
#include <vector>

namespace convert {

class AreaScaler {
public:
    // Both sizes positive.
    AreaScaler(std::int32_t sourceWidth, std::int32_t sourceHeight, std::int32_t width, std::int32_t height,
               Light light = Light::Srgb);

    // Source row `y` (RGBA, straight alpha, sourceWidth pixels); rows come in order.
    void AddRow(std::int32_t y, const std::uint8_t* rgba);
    // Every pixel alpha 255: the alpha sums are skipped.
    void AddOpaqueRow(std::int32_t y, const std::uint8_t* rgb, int bytesPerPixel, bool bgr);

    // The scaled picture (straight alpha), once every row was added.
    picture::RgbaImage Result() const;

private:
    struct Weight {
        std::int32_t index; // the output pixel
        double weight;
    };
    // For each source pixel of one side, the output pixels it covers and by
    // how much: weights[starts[s] .. starts[s + 1]).
    struct Overlaps {
        std::vector<std::size_t> starts;
        std::vector<Weight> weights;
    };
    static Overlaps OverlapsOf(std::int32_t sourceLength, std::int32_t length);
    void Accumulate(std::int32_t y);
    // A colour value premultiplied as it is averaged: 0..alpha, in linear light or as stored.
    double Premultiplied(std::uint8_t value, double alpha) const
    {
        return linear_ != nullptr ? linear_[value] * alpha : value * alpha / 255.0;
    }

    std::int32_t sourceWidth_, sourceHeight_, width_, height_;
    Overlaps columns_;
    Overlaps rows_;
    const float* linear_; // the sRGB decoding table in linear light, else null
    std::vector<double> row_;  // the current source row, scaled across, premultiplied
    std::vector<double> sums_; // width x height x 4
};

// One whole picture scaled to width x height.
picture::RgbaImage ScaleArea(const picture::RgbaImage& source, std::int32_t width, std::int32_t height,
                             Light light = Light::Srgb);

} // namespace convert
