/*
 * Starts libjpeg's decoding at a DCT scale and hands back its rows one at a time as blue, green,
 * red. It also lays every row of a fresh decoding into an upright RGBA picture. Start must come
 * first: it fixes the output form, the scale and both row buffers. Each Next reads exactly one
 * scanline into samples_ and, by the input's row form, returns either those samples or bgr_ filled
 * from them. UprightPictureOf calls Next once per stored row.
 */
#include "convert/jpeg_rows.h"

#include "picture/jpeg_decoding.h"
#include "platform/diagnostic.h"

#include <string>

namespace convert {

namespace {

using picture::jpeg::RowForm;

} // namespace

// Only CMYK rows reach a profile raw; gray and colour rows reach it as three-channel blue, green,
// red, as Next makes them.
colour::PixelLayout ProfileLayoutOf(JpegInput& input)
{
    if (input.layout.form != RowForm::Cmyk) {
        return colour::PixelLayout::Bgr;
    }
    return input.jpeg.Info()->saw_Adobe_marker ? colour::PixelLayout::InvertedCmyk : colour::PixelLayout::Cmyk;
}

JpegRows::JpegRows(JpegInput& input, const colour::SrgbTransform* transform)
    : input_(&input), transform_(transform)
{
}

platform::Expected<JpegRows> JpegRows::Start(JpegInput& input, int eighths, const colour::SrgbTransform* transform)
{
    picture::jpeg::TJpegDecompression& jpeg = input.jpeg;
    jpeg_decompress_struct& info = *jpeg.Info();
    picture::jpeg::SetParameters(&info, input.layout.form);
    // Plain grays for averaging and for profiles: no colour map, no dithering.
    info.quantize_colors = FALSE;
    // The output is eighths / 8 of the stored size, rounded up by libjpeg: eighths 4 on a
    // 1001-pixel width gives 501.
    info.scale_num = static_cast<unsigned>(eighths);
    info.scale_denom = 8;
    if (!jpeg.Run([&] { jpeg_start_decompress(&info); })) {
        return platform::Failure{platform::Explained("cannot start decoding", jpeg.Diagnostic())};
    }
    JpegRows rows(input, transform);
    rows.width_ = static_cast<std::int32_t>(info.output_width);
    rows.height_ = static_cast<std::int32_t>(info.output_height);
    // samples_ holds one raw row of output_components bytes per pixel, while bgr_ holds three per
    // pixel whatever the form.
    rows.samples_.resize(static_cast<std::size_t>(rows.width_) * static_cast<std::size_t>(info.output_components));
    rows.bgr_.resize(static_cast<std::size_t>(rows.width_) * 3);
    return rows;
}

platform::Expected<const std::uint8_t*> JpegRows::Next()
{
    picture::jpeg::TJpegDecompression& jpeg = input_->jpeg;
    jpeg_decompress_struct& info = *jpeg.Info();
    JSAMPROW row = samples_.data();
    JDIMENSION read = 0;
    // Reading past the last row fails without calling libjpeg, as does a decoder error caught by
    // Run or a call that yields no row.
    if (next_ >= height_ || !jpeg.Run([&] { read = jpeg_read_scanlines(&info, &row, 1); }) || read != 1) {
        return platform::Failure{platform::Explained("cannot decode row " + std::to_string(next_), jpeg.Diagnostic())};
    }
    ++next_;
    const auto width = static_cast<std::size_t>(width_);
    switch (input_->layout.form) {
    case RowForm::Bgr:
        if (transform_ == nullptr) {
            return samples_.data();
        }
        transform_->Convert(samples_.data(), bgr_.data(), width);
        return bgr_.data();
    case RowForm::Cmyk:
        // A CMYK profile takes the inks as stored; without one they are made colour plainly.
        if (transform_ != nullptr) {
            transform_->Convert(samples_.data(), bgr_.data(), width);
        } else {
            picture::jpeg::CmykRowToBgr(samples_.data(), bgr_.data(), info.output_width, info.saw_Adobe_marker);
        }
        return bgr_.data();
    case RowForm::GrayIndexes:
        for (std::size_t x = 0; x < width; ++x) {
            // Each gray sample is copied to all three channels, so a profile can then convert the
            // three-channel row in place.
            bgr_[3 * x] = bgr_[3 * x + 1] = bgr_[3 * x + 2] = samples_[x];
        }
        if (transform_ != nullptr) {
            transform_->Convert(bgr_.data(), bgr_.data(), width);
        }
        return bgr_.data();
    }
    return bgr_.data();
}

platform::Expected<picture::RgbaImage> UprightPictureOf(JpegRows& rows, picture::Orientation orientation)
{
    const std::int32_t width = rows.Width();
    const std::int32_t height = rows.Height();
    const picture::TurnedSize size = picture::TurnedSizeOf(orientation, width, height);
    picture::RgbaImage upright;
    upright.width = size.width;
    upright.height = size.height;
    upright.pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    const std::ptrdiff_t stride = std::ptrdiff_t{4} * upright.width;
    for (std::int32_t y = 0; y < height; ++y) {
        const platform::Expected<const std::uint8_t*> bgr = rows.Next();
        if (!bgr) {
            return platform::Failure{bgr.Diagnostic()};
        }
        const picture::TurnedRow row = picture::TurnRow(orientation, width, height, y);
        std::uint8_t* out = upright.Pixel(row.x, row.y);
        // TurnRow gives where the row's first pixel lands and the direction its next pixels go;
        // the step turns that into a byte offset, so a row running down the picture advances one
        // whole stride per pixel.
        const std::ptrdiff_t step = std::ptrdiff_t{4} * row.dx + stride * row.dy;
        const std::uint8_t* in = *bgr;
        for (std::int32_t x = 0; x < width; ++x, in += 3, out += step) {
            // Rows come as blue, green, red, so the channels are swapped into red, green, blue,
            // with alpha fully opaque.
            out[0] = in[2];
            out[1] = in[1];
            out[2] = in[0];
            out[3] = 255;
        }
    }
    return upright;
}

} // namespace convert
