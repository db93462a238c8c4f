#pragma once
// The conversion to sRGB of an RGB profile made of three tone curves and a
// matrix, as most camera and display profiles are (Adobe RGB, Display P3,
// ProPhoto): each channel made linear through its curve, the three mixed by
// one matrix (the profile's primaries, then sRGB's inverted, both as lcms2
// adapts them to the connection space's white), clipped, and encoded with
// sRGB's transfer function. It gives what lcms2's transform gives within a
// level, several times faster: lcms2 2.14 takes over 20 ns a pixel on 8-bit
// RGB, this takes a few.
//
// Perceptual intent is relative colorimetric for such a profile (it holds no
// perceptual tables), so a profile with lookup tables is not taken here.

#include <lcms2.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace colour {

class MatrixShaper {
public:
    // The conversion of `profile` (opened by lcms2 in `context`); null when
    // it is not a plain RGB matrix-shaper profile, or a tag cannot be read.
    static std::unique_ptr<MatrixShaper> For(cmsContext context, cmsHPROFILE profile);

    // `count` pixels of `bytes` bytes each (3 or 4), red at `red` and blue at
    // 2 - `red`; a fourth byte is copied as it is.
    void Convert(const std::uint8_t* in, std::uint8_t* out, std::size_t count, std::size_t bytes,
                 std::size_t red) const;

private:
    // Linear light is encoded through a table of this many steps over 0 … 1:
    // a step is at most a fifth of a level, at black where sRGB is steepest.
    static constexpr int kEncodeSteps = 16384;

    std::array<std::array<float, 256>, 3> linear_{}; // each channel's stored value made linear
    std::array<std::array<float, 3>, 3> matrix_{};   // linear source RGB to linear sRGB
    std::vector<std::uint8_t> encode_;               // kEncodeSteps + 1 linear values to sRGB
};

} // namespace colour
