#pragma once
// An opaque colour to draw with: the sheet's backgrounds and its text.

#include <cstdint>

namespace convert {

struct OpaqueColour {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
};

} // namespace convert
