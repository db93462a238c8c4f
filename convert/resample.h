#pragma once
// Separable resampling with a windowed kernel (Lanczos 3 or Mitchell-Netravali
// with B = C = 1/3). For an axis taken from n to m pixels, s = n / m: output
// pixel i is centred at (i + 0.5) * s in source coordinates and source pixel j
// weighs k((j + 0.5 - centre) / max(1, s)) wherever that distance is inside
// the kernel's support stretched by max(1, s); the weights of each output
// pixel are divided by their sum, so the picture's edges are renormalised
// rather than padded.
//
// Rows go across first, as they arrive (a decoder can stream them), then
// down: each row scaled across is added at once, with its weight, to the sums
// of the output rows whose windows take it, so only the output is held. The
// rows come top first, so every sum adds its rows in ascending order. Values are alpha-premultiplied floats from start to end, unclamped
// between the two passes so ringing neither bands nor clips, and rounded only
// when the result is made: alpha clamped to 0..255, each colour to 0..alpha.
// In linear light each colour is decoded before it is premultiplied, and the
// straight colour of the result (premultiplied over unrounded alpha, clamped
// to 0..1) is encoded back.

#include "convert/linear_light.h"
#include "picture/rgba/rgba_image.h"

#include <cstdint>
#include <vector>

namespace convert {

enum class Kernel { Lanczos3, Mitchell };

// The kernel's value at x and the half-width outside which it is 0.
double KernelValue(Kernel kernel, double x);
double KernelSupport(Kernel kernel);

// The weights of one axis, worked out once: output pixel i takes `counts[i]`
// source pixels from `firsts[i]` on, weighed by weights[offsets[i] ..].
struct AxisWeights {
    std::vector<std::int32_t> firsts;
    std::vector<std::int32_t> counts;
    std::vector<std::size_t> offsets;
    std::vector<float> weights;
};

// Both lengths positive.
AxisWeights WeightsOf(Kernel kernel, std::int32_t sourceLength, std::int32_t length);

class Resampler {
public:
    // All sizes positive.
    Resampler(Kernel kernel, std::int32_t sourceWidth, std::int32_t sourceHeight, std::int32_t width,
              std::int32_t height, Light light = Light::Srgb);

    // Source row `y` (RGBA, straight alpha, sourceWidth pixels); each row once, top first.
    void AddRow(std::int32_t y, const std::uint8_t* rgba);
    // Every pixel alpha 255.
    void AddOpaqueRow(std::int32_t y, const std::uint8_t* rgb, int bytesPerPixel, bool bgr);

    // The scaled picture (straight alpha), once every row was added.
    picture::RgbaImage Result() const;

private:
    // An output row that takes a source row, and with what weight.
    struct RowTap {
        std::int32_t row;
        float weight;
    };

    void Across(std::int32_t y);
    void Down(std::int32_t y);
    void StorePixel(const float* sums, std::uint8_t* out) const;

    std::int32_t sourceWidth_, sourceHeight_, width_, height_;
    AxisWeights columns_;
    // The output rows each source row goes into: taps_[tapStarts_[y] .. tapStarts_[y + 1]).
    std::vector<std::size_t> tapStarts_;
    std::vector<RowTap> taps_;
    const float* linear_; // the sRGB decoding table in linear light, else null
    std::vector<float> row_;    // the current source row, premultiplied
    std::vector<float> across_; // the current source row scaled across: width x 4
    std::vector<float> sums_;   // the output's sums: height x width x 4
};

// One whole picture scaled to width x height.
picture::RgbaImage Resample(const picture::RgbaImage& source, std::int32_t width, std::int32_t height, Kernel kernel,
                            Light light = Light::Srgb);

} // namespace convert
