#pragma once
// Layout rules of device-independent pixels that every layer shares: how
// long a row is, and how 16 and 32-bit pixels are split into channels.

#include "platform/gdi_types.h"

#include <array>
#include <cstdint>

namespace platform {

// Bytes of one row of `width` pixels at `bitCount`, padded to 4; -1 when an
// input is negative or above 2^31 - 1, or the row would not fit 32 bits.
std::int64_t RowSizeOf(std::int64_t width, std::int64_t bitCount);

// The red, green and blue masks of 16-bit pixels laid out 5-6-5.
inline constexpr std::array<std::uint32_t, 3> kMasks565{0xF800, 0x07E0, 0x001F};
// The masks that 16 and 32-bit pixels have when a header gives none: 5-5-5, and 8-8-8.
inline constexpr std::array<std::uint32_t, 3> kMasks555{0x7C00, 0x03E0, 0x001F};
inline constexpr std::array<std::uint32_t, 3> kMasks888{0xFF0000, 0x00FF00, 0x0000FF};

// Makes `info` 16-bit 5-6-5: bit-field compression, the masks in the first three colour slots.
void SetLayout565(BITMAPINFO& info);

} // namespace platform
