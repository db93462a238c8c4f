#pragma once
// A picture's embedded ICC profile made into a conversion of its pixels to
// sRGB, through lcms2, perceptual intent: what a colour-managed viewer shows.
// RGB and grey profiles convert RGBA or blue-green-red pixels (a grey
// profile's tone curve to each channel); a CMYK profile converts libjpeg's
// CMYK samples.

#include "platform/result.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace colour {

class MatrixShaper;

// What the pixels handed to Convert hold; each converts into the layout named.
enum class PixelLayout {
    Rgba,         // red, green, blue, alpha into the same; alpha kept
    Bgr,          // blue, green, red into the same
    Cmyk,         // cyan, magenta, yellow, black (the amount of ink) into blue, green, red
    InvertedCmyk, // the same stored inverted, 255 meaning no ink (Adobe's APP14 marker)
};

class SrgbTransform {
public:
    // The conversion of `profile` for pixels in `layout`; why not, as a phrase
    // ("the profile is damaged: ..."), when lcms2 cannot read it or it does
    // not describe such pixels ("it is a CMYK profile, and the picture is
    // decoded as RGB").
    static platform::Expected<SrgbTransform> For(std::span<const std::uint8_t> profile, PixelLayout layout);

    SrgbTransform(SrgbTransform&&) noexcept;
    SrgbTransform& operator=(SrgbTransform&&) noexcept;
    ~SrgbTransform();

    // Converts `count` pixels from `in` to `out` (the same buffer, or ones
    // that do not overlap). Safe to call from several threads at once.
    void Convert(const std::uint8_t* in, std::uint8_t* out, std::size_t count) const;

private:
    struct Lcms;
    SrgbTransform() = default;

    PixelLayout layout_ = PixelLayout::Rgba;
    std::unique_ptr<Lcms> lcms_; // null for the kinds below
    // An RGB profile of tone curves and a matrix, converted without lcms2's pipeline.
    std::unique_ptr<MatrixShaper> matrix_;
    // A grey profile: sRGB red, green and blue of each grey level.
    std::unique_ptr<std::array<std::array<std::uint8_t, 3>, 256>> grey_;
};

} // namespace colour
