#include "convert/linear_light.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace convert {

namespace {

double Decoded(int value)
{
    const double c = value / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

std::array<float, 256> MakeLinearTable()
{
    std::array<float, 256> table{};
    for (int v = 0; v < 256; ++v) {
        table[static_cast<std::size_t>(v)] = static_cast<float>(Decoded(v));
    }
    return table;
}

// bounds[v] lies halfway (in linear light) between the decodings of v and
// v + 1: a value at or above it is nearer to v + 1.
std::array<float, 255> MakeBounds()
{
    std::array<float, 255> bounds{};
    for (int v = 0; v < 255; ++v) {
        bounds[static_cast<std::size_t>(v)] = static_cast<float>((Decoded(v) + Decoded(v + 1)) / 2.0);
    }
    return bounds;
}

} // namespace

std::span<const float, 256> LinearLightTable()
{
    static const std::array<float, 256> table = MakeLinearTable();
    return table;
}

std::uint8_t SrgbOfLinear(float linear)
{
    static const std::array<float, 255> bounds = MakeBounds();
    // The number of bounds at or below the value is the nearest code; NaN counts as 0.
    const auto above = std::upper_bound(bounds.begin(), bounds.end(), linear);
    return static_cast<std::uint8_t>(linear >= bounds.front() ? above - bounds.begin() : 0);
}

} // namespace convert
