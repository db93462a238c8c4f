#pragma once
// Layout rules of device-independent pixels that every layer shares: how
// long a row is, what a header says of them, and how 16 and 32-bit pixels are
// split into channels.

#include "platform/gdi_types.h"

#include <array>
#include <cstdint>

namespace platform {

// Bytes of one row of `width` pixels at `bitCount`, padded to 4; -1 when an
// input is negative or above 2^31 - 1, or the row would not fit 32 bits.
std::int64_t RowSizeOf(std::int64_t width, std::int64_t bitCount);

// The 40-byte header of `width` x `height` pixels at `bitCount` in one plane
// (a negative height: top row first), every field not named here zero. A
// BI_RGB header may leave `sizeImage` 0; a `colorsUsed` of 0 means all that
// `bitCount` allows.
BITMAPINFOHEADER DibHeader(std::int32_t width, std::int32_t height, int bitCount, std::uint32_t sizeImage = 0,
                           std::uint32_t compression = BI_RGB, std::uint32_t colorsUsed = 0);

// The red, green and blue masks of 16-bit pixels laid out 5-6-5.
inline constexpr std::array<std::uint32_t, 3> kMasks565{0xF800, 0x07E0, 0x001F};
// The masks that 16 and 32-bit pixels have when a header gives none: 5-5-5, and 8-8-8.
inline constexpr std::array<std::uint32_t, 3> kMasks555{0x7C00, 0x03E0, 0x001F};
inline constexpr std::array<std::uint32_t, 3> kMasks888{0xFF0000, 0x00FF00, 0x0000FF};

// Makes `info` 16-bit 5-6-5: bit-field compression, the masks in the first three colour slots.
void SetLayout565(BITMAPINFO& info);

} // namespace platform
