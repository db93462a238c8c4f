/*
 * Scales an RGBA picture by area averaging, one source row at a time. AddRow or AddOpaqueRow
 * spreads a row across the output columns into row_, then Accumulate adds that row into every
 * output row it covers in sums_. The column and row overlaps are computed once in the constructor,
 * so each source pixel visits only the output pixels it touches. Result divides the premultiplied
 * colour sums by the alpha sum to get straight colour. row_ is shared scratch, so rows must be
 * added one after another.
 */
#include "convert/area_scaler.h"

#include <algorithm>
#include <cmath>

namespace convert {

// The overlap is counted in output units, so that each output pixel's weights sum to 1.
AreaScaler::Overlaps AreaScaler::OverlapsOf(std::int32_t sourceLength, std::int32_t length)
{
    Overlaps overlaps;
    // One extra start for the closing sentinel.
    overlaps.starts.reserve(static_cast<std::size_t>(sourceLength) + 1);
    // E.g. source 3, length 2: scale 0.667. Source pixel 1 spans 0.667 to 1.333 and gives 0.333 to
    // output 0 and 0.333 to output 1, so output 0 totals 0.667 + 0.333 = 1.
    const double scale = static_cast<double>(length) / sourceLength; // output units per source pixel
    for (std::int32_t s = 0; s < sourceLength; ++s) {
        overlaps.starts.push_back(overlaps.weights.size());
        const double begin = s * scale, end = (s + 1) * scale;
        // Starts at the output pixel holding `begin` and stops at `end` or the last output pixel.
        for (auto o = static_cast<std::int32_t>(std::floor(begin)); o < length && o < end; ++o) {
            const double overlap = std::min<double>(end, o + 1) - std::max<double>(begin, o);
            if (overlap > 0) {
                overlaps.weights.push_back({o, overlap});
            }
        }
    }
    // Sentinel, so starts[s + 1] is valid for the last source pixel.
    overlaps.starts.push_back(overlaps.weights.size());
    return overlaps;
}

AreaScaler::AreaScaler(std::int32_t sourceWidth, std::int32_t sourceHeight, std::int32_t width, std::int32_t height,
                       Light light)
    : sourceWidth_(sourceWidth), sourceHeight_(sourceHeight), width_(width), height_(height),
      columns_(OverlapsOf(sourceWidth, width)), rows_(OverlapsOf(sourceHeight, height)),
      linear_(light == Light::Linear ? LinearLightTable().data() : nullptr)
{
    row_.assign(static_cast<std::size_t>(width) * 4, 0.0);
    // The whole output is held as double sums, four per pixel.
    sums_.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4, 0.0);
}

void AreaScaler::AddRow(std::int32_t y, const std::uint8_t* rgba)
{
    // Cleared each row because the loop below adds into it.
    std::fill(row_.begin(), row_.end(), 0.0);
    for (std::int32_t x = 0; x < sourceWidth_; ++x) {
        const std::uint8_t* p = rgba + 4 * static_cast<std::size_t>(x);
        const double alpha = p[3];
        // Colours become 0..alpha while alpha is summed as 0..255. A pixel of 200 at alpha 128
        // sums 100.39, which Result turns back into 100.39 * 255 / 128 = 200.
        const double r = Premultiplied(p[0], alpha), g = Premultiplied(p[1], alpha), b = Premultiplied(p[2], alpha);
        const auto s = static_cast<std::size_t>(x);
        for (std::size_t k = columns_.starts[s]; k < columns_.starts[s + 1]; ++k) {
            const Weight& w = columns_.weights[k];
            double* out = &row_[4 * static_cast<std::size_t>(w.index)];
            out[0] += r * w.weight;
            out[1] += g * w.weight;
            out[2] += b * w.weight;
            out[3] += alpha * w.weight;
        }
    }
    Accumulate(y);
}

void AreaScaler::AddOpaqueRow(std::int32_t y, const std::uint8_t* rgb, int bytesPerPixel, bool bgr)
{
    std::fill(row_.begin(), row_.end(), 0.0);
    // `bgr` only swaps which byte is red; `bytesPerPixel` lets 3- or 4-byte rows share this loop.
    const int red = bgr ? 2 : 0, blue = bgr ? 0 : 2;
    for (std::int32_t x = 0; x < sourceWidth_; ++x) {
        const std::uint8_t* p = rgb + static_cast<std::size_t>(bytesPerPixel) * static_cast<std::size_t>(x);
        const double r = Premultiplied(p[red], 255.0), g = Premultiplied(p[1], 255.0),
                     b = Premultiplied(p[blue], 255.0);
        const auto s = static_cast<std::size_t>(x);
        for (std::size_t k = columns_.starts[s]; k < columns_.starts[s + 1]; ++k) {
            const Weight& w = columns_.weights[k];
            double* out = &row_[4 * static_cast<std::size_t>(w.index)];
            out[0] += r * w.weight;
            out[1] += g * w.weight;
            out[2] += b * w.weight;
            // Alpha is taken as 255 for every pixel.
            out[3] += 255.0 * w.weight;
        }
    }
    Accumulate(y);
}

void AreaScaler::Accumulate(std::int32_t y)
{
    // Rows outside the source height add nothing.
    if (y < 0 || y >= sourceHeight_) {
        return;
    }
    const auto s = static_cast<std::size_t>(y);
    for (std::size_t k = rows_.starts[s]; k < rows_.starts[s + 1]; ++k) {
        const Weight& w = rows_.weights[k];
        // The start of output row w.index, width_ * 4 doubles per row.
        double* out = &sums_[static_cast<std::size_t>(w.index) * static_cast<std::size_t>(width_) * 4];
        for (std::size_t i = 0; i < row_.size(); ++i) {
            out[i] += row_[i] * w.weight;
        }
    }
}

picture::RgbaImage AreaScaler::Result() const
{
    picture::RgbaImage image;
    image.width = width_;
    image.height = height_;
    image.pixels.resize(sums_.size());
    for (std::size_t i = 0; i < sums_.size(); i += 4) {
        const double alpha = sums_[i + 3];
        // Column and row weights each sum to 1, so this is the mean alpha, rounded and clamped to
        // 0..255.
        const long a = std::lround(alpha);
        image.pixels[i + 3] = static_cast<std::uint8_t>(std::clamp(a, 0L, 255L));
        for (int c = 0; c < 3; ++c) {
            // Back to straight alpha from the premultiplied mean.
            if (linear_ != nullptr) {
                // The mean linear colour, encoded back to sRGB; pixels with zero alpha get colour
                // 0.
                image.pixels[i + c] = alpha > 0 ? SrgbOfLinear(static_cast<float>(sums_[i + c] / alpha)) : 0;
                continue;
            }
            const double value = alpha > 0 ? sums_[i + c] * 255.0 / alpha : 0.0;
            image.pixels[i + c] = static_cast<std::uint8_t>(std::clamp(std::lround(value), 0L, 255L));
        }
    }
    return image;
}

picture::RgbaImage ScaleArea(const picture::RgbaImage& source, std::int32_t width, std::int32_t height, Light light)
{
    AreaScaler scaler(source.width, source.height, width, height, light);
    for (std::int32_t y = 0; y < source.height; ++y) {
        // Pixel(0, y) is the start of row y.
        scaler.AddRow(y, source.Pixel(0, y));
    }
    return scaler.Result();
}

} // namespace convert
