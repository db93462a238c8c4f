#pragma once
// sRGB's transfer function both ways, for scaling in linear light: an 8-bit
// sRGB value is decoded with the piecewise function (c / 12.92 up to 0.04045,
// ((c + 0.055) / 1.055)^2.4 above), and a linear value is encoded as the 8-bit
// value whose decoding is nearest to it. Both are table look-ups, and every
// 8-bit value comes back unchanged from the round trip.

#include <cstdint>
#include <span>

namespace convert {

// Where a scaler averages colour: on the sRGB values as stored, or in linear light.
enum class Light { Srgb, Linear };

// The linear light (0 to 1) of each 8-bit sRGB value, indexed by the value.
std::span<const float, 256> LinearLightTable();

// The 8-bit sRGB value whose linear light is nearest to `linear`; below 0 is
// 0 and above 1 is 255.
std::uint8_t SrgbOfLinear(float linear);

} // namespace convert
