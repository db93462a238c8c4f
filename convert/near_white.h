#pragma once
// The white key's tolerance: on white, a pixel within N levels of white on
// every channel counts as white, so it turns transparent as pure white does.
// At 0 only pure white counts, the window's own rule.

#include "picture/raster_bitmap.h"

#include <algorithm>
#include <cstdint>

namespace convert {

inline bool IsNearWhite(std::uint8_t red, std::uint8_t green, std::uint8_t blue, int tolerance)
{
    const int least = 255 - std::max(tolerance, 0); // pure white is always white
    return red >= least && green >= least && blue >= least;
}

// Every near-white pixel of a painted capture made pure white, so that the
// window's icon maker keys it (and stores it) exactly as it keys white.
void WhitenNearWhite(picture::TRasterBitmap& capture, int tolerance);

} // namespace convert
