// Fuzz target: arbitrary bytes as a picture's embedded colour profile, made
// into a conversion to sRGB (lcms2 parsing the profile and building its
// transform) for each kind of pixels, then converting a ramp of colours. A
// profile lcms2 refuses must say why in one line; one it takes must convert
// every pixel and keep alpha.

#include "colour/srgb_transform.h"

#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

namespace {

// 256 pixels of 4 bytes: every level on each channel, alpha its own ramp.
std::vector<std::uint8_t> Ramp()
{
    std::vector<std::uint8_t> pixels(256 * 4);
    for (std::size_t i = 0; i < 256; ++i) {
        pixels[4 * i] = static_cast<std::uint8_t>(i);
        pixels[4 * i + 1] = static_cast<std::uint8_t>(255 - i);
        pixels[4 * i + 2] = static_cast<std::uint8_t>(i * 7);
        pixels[4 * i + 3] = static_cast<std::uint8_t>(i * 13);
    }
    return pixels;
}

void Convert(std::span<const std::uint8_t> profile, colour::PixelLayout layout)
{
    const auto transform = colour::SrgbTransform::For(profile, layout);
    if (!transform) {
        if (transform.Diagnostic().empty() || transform.Diagnostic().find('\n') != std::string::npos) {
            std::abort();
        }
        return;
    }
    static const std::vector<std::uint8_t> ramp = Ramp();
    std::vector<std::uint8_t> out(ramp.size());
    if (layout == colour::PixelLayout::Rgba) {
        transform->Convert(ramp.data(), out.data(), 256);
        for (std::size_t i = 3; i < out.size(); i += 4) {
            if (out[i] != ramp[i]) {
                std::abort(); // alpha is the picture's, never the profile's
            }
        }
        return;
    }
    // Three bytes out per pixel (BGR), from three (BGR) or four (CMYK) in.
    transform->Convert(ramp.data(), out.data(), layout == colour::PixelLayout::Bgr ? 256 * 4 / 3 : 256);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::span<const std::uint8_t> profile(data, size);
    for (const colour::PixelLayout layout : {colour::PixelLayout::Rgba, colour::PixelLayout::Bgr,
                                             colour::PixelLayout::Cmyk, colour::PixelLayout::InvertedCmyk}) {
        Convert(profile, layout);
    }
    return 0;
}
