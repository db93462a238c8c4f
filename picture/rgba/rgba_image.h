#pragma once
// A picture as the converter's own readers give it: 8-bit red, green, blue and
// alpha per pixel (alpha not premultiplied), rows top first, no padding.

#include "picture/orientation.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace picture {

// The largest picture any reader of ours accepts, in pixels.
inline constexpr std::uint64_t kMaxPicturePixels = std::uint64_t{1} << 27;

// What a file says of how its pixels are meant to be seen.
struct PictureFacts {
    // Its embedded ICC profile, whole; empty when it has none.
    std::vector<std::uint8_t> iccProfile;
    Orientation orientation = Orientation::AsStored;
};

struct RgbaImage {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::vector<std::uint8_t> pixels; // width * height * 4 bytes
    // After a read whose data ended before the picture did: what is missing
    // ("12 of 480 rows missing"), those pixels left as the reader says; else empty.
    std::string cutShort;
    // As the file gives them; the pixels are as stored until they are turned and converted.
    PictureFacts facts;

    bool IsEmpty() const { return width <= 0 || height <= 0; }
    std::uint8_t* Pixel(std::int32_t x, std::int32_t y)
    {
        return pixels.data() + (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + x) * 4;
    }
    const std::uint8_t* Pixel(std::int32_t x, std::int32_t y) const
    {
        return pixels.data() + (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + x) * 4;
    }
    // True when some pixel is not fully opaque.
    bool HasTransparency() const
    {
        for (std::size_t i = 3; i < pixels.size(); i += 4) {
            if (pixels[i] != 255) {
                return true;
            }
        }
        return false;
    }
};

} // namespace picture
