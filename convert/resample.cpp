/*
 * Implements the separable resampler. WeightsOf works out each axis's normalised kernel weights
 * once. The constructor turns the row weights round into taps per source row. Each added row is
 * premultiplied (through the linear table when asked), scaled across by the column weights in
 * Across, and then spread by Down into the sums of every output row that takes it. Result turns
 * the float sums back into straight 8-bit RGBA.
 */
#include "convert/resample.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>

namespace convert {

namespace {

// Four floats that the compiler keeps in one vector register (GCC and Clang).
typedef float Pixel __attribute__((vector_size(4 * sizeof(float))));

double Sinc(double x)
{
    // sinc tends to 1 at 0; returning it directly avoids 0 / 0.
    if (x == 0.0) {
        return 1.0;
    }
    const double px = std::numbers::pi * x;
    return std::sin(px) / px;
}

// Mitchell-Netravali with B = C = 1/3, its two cubic pieces multiplied out.
double Mitchell(double x)
{
    x = std::abs(x);
    if (x < 1.0) {
        // The two pieces meet: at x = 1 both give (1/3) / 6 = 1/18, the centre weighs 16/3 / 6 =
        // 8/9, and the second piece reaches 0 at x = 2.
        return (7.0 * x * x * x - 12.0 * x * x + 16.0 / 3.0) / 6.0;
    }
    if (x < 2.0) {
        return (-7.0 / 3.0 * x * x * x + 12.0 * x * x - 20.0 * x + 32.0 / 3.0) / 6.0;
    }
    return 0.0;
}

std::uint8_t RoundedClamped(float value, long high)
{
    // Rounded to nearest, then clamped to 0..high: high is 255 for alpha and the pixel's alpha for
    // its colours.
    return static_cast<std::uint8_t>(std::clamp(std::lround(value), 0L, high));
}

} // namespace

double KernelValue(Kernel kernel, double x)
{
    switch (kernel) {
    case Kernel::Lanczos3: return std::abs(x) < 3.0 ? Sinc(x) * Sinc(x / 3.0) : 0.0;
    case Kernel::Mitchell: return Mitchell(x);
    }
    // Reached by neither of the two kernels; it gives every path a return value.
    return 0.0;
}

double KernelSupport(Kernel kernel)
{
    return kernel == Kernel::Lanczos3 ? 3.0 : 2.0;
}

AxisWeights WeightsOf(Kernel kernel, std::int32_t sourceLength, std::int32_t length)
{
    AxisWeights axis;
    // For 512 to 32, step is 16, and so is stretch, so Lanczos' radius is 48 source pixels. For 32
    // to 64, step is 0.5, stretch stays 1 and the radius is 3.
    const double step = static_cast<double>(sourceLength) / length;
    const double stretch = std::max(1.0, step);
    const double radius = KernelSupport(kernel) * stretch;
    std::vector<double> taken;
    for (std::int32_t i = 0; i < length; ++i) {
        const double centre = (i + 0.5) * step;
        // Source pixel j is centred at j + 0.5, hence the 0.5 in both bounds. The bounds are
        // clamped to the picture, so the edges lose weight instead of being padded.
        const auto low = std::max<std::int64_t>(0, static_cast<std::int64_t>(std::floor(centre - radius - 0.5)));
        const auto high =
            std::min<std::int64_t>(sourceLength - 1, static_cast<std::int64_t>(std::ceil(centre + radius - 0.5)));
        taken.clear();
        std::int32_t first = -1;
        double sum = 0.0;
        for (std::int64_t j = low; j <= high; ++j) {
            const double distance = static_cast<double>(j) + 0.5 - centre;
            // Distance grows with j, so the pixels inside the radius form one run starting at
            // `first`.
            if (std::abs(distance) >= radius) {
                continue;
            }
            if (first < 0) {
                first = static_cast<std::int32_t>(j);
            }
            taken.push_back(KernelValue(kernel, distance / stretch));
            sum += taken.back();
        }
        // The source pixel under the centre is always taken, and it outweighs
        // the negative lobes, so the sum is positive.
        axis.firsts.push_back(first);
        axis.counts.push_back(static_cast<std::int32_t>(taken.size()));
        axis.offsets.push_back(axis.weights.size());
        for (const double weight : taken) {
            // Divided by their sum, so each output pixel's weights add up to 1, even at an edge
            // where part of the window is cut off.
            axis.weights.push_back(static_cast<float>(weight / sum));
        }
    }
    return axis;
}

Resampler::Resampler(Kernel kernel, std::int32_t sourceWidth, std::int32_t sourceHeight, std::int32_t width,
                     std::int32_t height, Light light)
    : sourceWidth_(sourceWidth), sourceHeight_(sourceHeight), width_(width), height_(height),
      columns_(WeightsOf(kernel, sourceWidth, width)),
      linear_(light == Light::Linear ? LinearLightTable().data() : nullptr)
{
    // The rows' weights turned round: for each source row, the output rows that take it.
    const AxisWeights rows = WeightsOf(kernel, sourceHeight, height);
    // y ascends, so each source row's takers are listed in ascending output order.
    std::vector<std::vector<RowTap>> takers(static_cast<std::size_t>(sourceHeight));
    for (std::int32_t y = 0; y < height; ++y) {
        const auto i = static_cast<std::size_t>(y);
        for (std::int32_t k = 0; k < rows.counts[i]; ++k) {
            const float weight = rows.weights[rows.offsets[i] + static_cast<std::size_t>(k)];
            // The taken source pixels are consecutive, so firsts[i] + k addresses the k-th of
            // them.
            takers[static_cast<std::size_t>(rows.firsts[i] + k)].push_back({y, weight});
        }
    }
    tapStarts_.reserve(takers.size() + 1);
    for (const std::vector<RowTap>& rowTakers : takers) {
        tapStarts_.push_back(taps_.size());
        taps_.insert(taps_.end(), rowTakers.begin(), rowTakers.end());
    }
    // The last start closes the last row's range, so Down can read tapStarts_[s + 1] for every s.
    tapStarts_.push_back(taps_.size());
    row_.assign(static_cast<std::size_t>(sourceWidth) * 4, 0.0f);
    across_.assign(static_cast<std::size_t>(width) * 4, 0.0f);
    // The output's sums start at zero and gather every source row's share.
    sums_.assign(static_cast<std::size_t>(height) * static_cast<std::size_t>(width) * 4, 0.0f);
}

void Resampler::AddRow(std::int32_t y, const std::uint8_t* rgba)
{
    for (std::size_t i = 0; i < row_.size(); i += 4) {
        const float alpha = rgba[i + 3];
        for (std::size_t c = 0; c < 3; ++c) {
            // Colours are premultiplied into the scale alpha uses. In sRGB the byte is multiplied
            // by alpha / 255; in linear light the decoded value is multiplied by alpha.
            row_[i + c] = linear_ != nullptr ? linear_[rgba[i + c]] * alpha
                                             : static_cast<float>(rgba[i + c]) * alpha / 255.0f;
        }
        row_[i + 3] = alpha;
    }
    Across(y);
}

void Resampler::AddOpaqueRow(std::int32_t y, const std::uint8_t* rgb, int bytesPerPixel, bool bgr)
{
    const int red = bgr ? 2 : 0, blue = bgr ? 0 : 2;
    for (std::int32_t x = 0; x < sourceWidth_; ++x) {
        const std::uint8_t* p = rgb + static_cast<std::size_t>(bytesPerPixel) * static_cast<std::size_t>(x);
        float* out = &row_[4 * static_cast<std::size_t>(x)];
        const std::uint8_t rgbValues[3] = {p[red], p[1], p[blue]};
        for (std::size_t c = 0; c < 3; ++c) {
            // This is AddRow's premultiplication with alpha fixed at 255.
            out[c] = linear_ != nullptr ? linear_[rgbValues[c]] * 255.0f : static_cast<float>(rgbValues[c]);
        }
        out[3] = 255.0f;
    }
    Across(y);
}

void Resampler::Across(std::int32_t y)
{
    // A row outside the source is dropped, which keeps Down's tap lookup in range.
    if (y < 0 || y >= sourceHeight_) {
        return;
    }
    float* out = across_.data();
    // Four output pixels at a time, their sums interleaved: each sum alone is
    // one long chain of dependent additions, and four chains keep the adder
    // busy. Each sum still adds the same products in the same order. The four
    // channels of a pixel are one vector.
    constexpr std::int32_t kGroup = 4;
    for (std::int32_t x = 0; x < width_; x += kGroup) {
        // For a width of 10 the groups start at 0, 4 and 8, and the last is 2 long; its slots 2
        // and 3 repeat pixel 9.
        const std::int32_t group = std::min(kGroup, width_ - x);
        const float* weights[kGroup];
        const float* sources[kGroup];
        std::int32_t counts[kGroup];
        std::int32_t common = std::numeric_limits<std::int32_t>::max();
        for (std::int32_t g = 0; g < kGroup; ++g) {
            // A short last group repeats its last pixel; the repeats are not stored.
            const auto i = static_cast<std::size_t>(x + std::min(g, group - 1));
            weights[g] = &columns_.weights[columns_.offsets[i]];
            sources[g] = &row_[4 * static_cast<std::size_t>(columns_.firsts[i])];
            counts[g] = columns_.counts[i];
            // common is the number of taps every pixel of the group has. Those taps are summed
            // four at a time, and each pixel's remaining taps are added after.
            common = std::min(common, counts[g]);
        }
        Pixel sums[kGroup] = {};
        for (std::int32_t k = 0; k < common; ++k) {
            for (std::int32_t g = 0; g < kGroup; ++g) {
                Pixel value;
                // memcpy loads the four floats whether or not row_ is aligned for the vector type.
                std::memcpy(&value, sources[g] + 4 * static_cast<std::size_t>(k), sizeof value);
                sums[g] += weights[g][k] * value;
            }
        }
        // Only the real pixels of a group get their remaining taps and are stored.
        for (std::int32_t g = 0; g < group; ++g) {
            for (std::int32_t k = common; k < counts[g]; ++k) {
                Pixel value;
                std::memcpy(&value, sources[g] + 4 * static_cast<std::size_t>(k), sizeof value);
                sums[g] += weights[g][k] * value;
            }
            std::memcpy(out + 4 * static_cast<std::size_t>(x + g), &sums[g], sizeof sums[g]);
        }
    }
    Down(y);
}

// The row just scaled across, added to every output row that takes it.
void Resampler::Down(std::int32_t y)
{
    const std::size_t stride = across_.size();
    const auto s = static_cast<std::size_t>(y);
    // A source row that no output row takes has an empty range and adds nothing.
    for (std::size_t t = tapStarts_[s]; t < tapStarts_[s + 1]; ++t) {
        const float weight = taps_[t].weight;
        float* sums = &sums_[static_cast<std::size_t>(taps_[t].row) * stride];
        for (std::size_t x = 0; x < stride; ++x) {
            sums[x] += weight * across_[x];
        }
    }
}

picture::RgbaImage Resampler::Result() const
{
    picture::RgbaImage image;
    image.width = width_;
    image.height = height_;
    image.pixels.resize(sums_.size());
    for (std::size_t i = 0; i < sums_.size(); i += 4) {
        StorePixel(&sums_[i], &image.pixels[i]);
    }
    return image;
}

// One pixel of the result from its premultiplied sums.
void Resampler::StorePixel(const float* sums, std::uint8_t* out) const
{
    const std::uint8_t alpha = RoundedClamped(sums[3], 255);
    out[3] = alpha;
    for (std::size_t c = 0; c < 3; ++c) {
        if (alpha == 0) {
            out[c] = 0;
        } else if (linear_ != nullptr) {
            // Linear light has no 8-bit premultiplied step: the straight colour is encoded as it is.
            out[c] = SrgbOfLinear(sums[c] / sums[3]);
        } else {
            // Straight colour from the premultiplied one, rounded to nearest.
            const unsigned premultiplied = RoundedClamped(sums[c], alpha);
            // For premultiplied 100 at alpha 200: (100 * 510 + 200) / 400 = 128, which is 127.5
            // rounded up. The colour was clamped to alpha, so the result never exceeds 255.
            out[c] = static_cast<std::uint8_t>((premultiplied * 510 + alpha) / (2u * alpha));
        }
    }
}

picture::RgbaImage Resample(const picture::RgbaImage& source, std::int32_t width, std::int32_t height, Kernel kernel,
                            Light light)
{
    // Every source row is fed once, top first, as the Resampler requires.
    Resampler resampler(kernel, source.width, source.height, width, height, light);
    for (std::int32_t y = 0; y < source.height; ++y) {
        resampler.AddRow(y, source.Pixel(0, y));
    }
    return resampler.Result();
}

} // namespace convert
