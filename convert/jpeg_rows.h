#pragma once
// A JPEG's rows decoded one at a time as blue, green, red, at one of
// libjpeg's DCT scales, with no colour map: gray samples expanded to three
// channels and CMYK samples made into colour. The converter's smooth scaling
// and its reading of the whole picture both decode through it, so both get
// the same values, and the picture's colour profile, when given, converts
// every row to sRGB before anything else sees it.

#include "colour/srgb_transform.h"
#include "convert/jpeg_input.h"
#include "picture/orientation.h"
#include "picture/rgba/rgba_image.h"
#include "platform/result.h"

#include <cstdint>
#include <vector>

namespace convert {

// What the pixels of `input` are when its profile converts them: its raw
// CMYK samples (stored inverted under Adobe's marker), else its rows as
// blue, green, red.
colour::PixelLayout ProfileLayoutOf(JpegInput& input);

class JpegRows {
public:
    // The decoding of `input` started at eighths / 8 of its size (1 to 8);
    // each row converted through `transform` (one for ProfileLayoutOf(input))
    // when given, which must outlive the rows. Why not when libjpeg cannot start.
    static platform::Expected<JpegRows> Start(JpegInput& input, int eighths, const colour::SrgbTransform* transform);

    std::int32_t Width() const { return width_; }
    std::int32_t Height() const { return height_; }

    // The next row, top first, as Width() blue, green, red pixels (valid
    // until the next call); why not when its data cannot be decoded.
    platform::Expected<const std::uint8_t*> Next();

private:
    JpegRows(JpegInput& input, const colour::SrgbTransform* transform);

    JpegInput* input_;
    const colour::SrgbTransform* transform_;
    std::int32_t width_ = 0;
    std::int32_t height_ = 0;
    std::int32_t next_ = 0;
    std::vector<std::uint8_t> samples_; // as libjpeg writes them
    std::vector<std::uint8_t> bgr_;
};

// Every row of `rows` (none read yet) as an opaque RGBA picture, upright by
// `orientation`: each row goes straight to where it lands, so the picture is
// held once.
platform::Expected<picture::RgbaImage> UprightPictureOf(JpegRows& rows, picture::Orientation orientation);

} // namespace convert
