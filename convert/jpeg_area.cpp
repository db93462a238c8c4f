#include "convert/jpeg_area.h"

#include "convert/row_scalers.h"
#include "picture/jpeg_decoding.h"
#include "platform/diagnostic.h"

#include <string>

namespace convert {

namespace {

using platform::Failure;
using picture::jpeg::RowForm;
using picture::jpeg::TJpegDecompression;

std::int64_t ScaledSide(std::int64_t side, int eighths)
{
    return (side * eighths + 7) / 8; // libjpeg rounds the scaled size up
}

} // namespace

int DctScaleEighths(std::int32_t width, std::int32_t height,
                    std::span<const std::pair<std::int32_t, std::int32_t>> targets)
{
    for (int eighths = 1; eighths < 8; ++eighths) {
        bool enough = true;
        for (const auto& [w, h] : targets) {
            enough = enough && ScaledSide(width, eighths) >= std::int64_t{kDctScalingMargin} * w &&
                     ScaledSide(height, eighths) >= std::int64_t{kDctScalingMargin} * h;
        }
        if (enough) {
            return eighths;
        }
    }
    return 8;
}

platform::Expected<std::vector<picture::RgbaImage>>
ScaleJpegSmoothly(JpegInput& input, std::span<const std::pair<std::int32_t, std::int32_t>> targets, Filter filter,
                  Light light)
{
    TJpegDecompression& jpeg = input.jpeg;
    jpeg_decompress_struct& info = *jpeg.Info();
    const RowForm form = input.layout.form;
    picture::jpeg::SetParameters(&info, form);
    // Plain grays for averaging: no colour map, no dithering.
    info.quantize_colors = FALSE;
    info.scale_num = static_cast<unsigned>(
        DctScaleEighths(static_cast<std::int32_t>(info.image_width), static_cast<std::int32_t>(info.image_height),
                        targets));
    info.scale_denom = 8;
    if (!jpeg.Run([&] { jpeg_start_decompress(&info); })) {
        return Failure{platform::Explained("cannot start decoding", jpeg.Diagnostic())};
    }
    const auto width = static_cast<std::int32_t>(info.output_width);
    const auto height = static_cast<std::int32_t>(info.output_height);
    RowScalers scalers(width, height, targets, filter, light);
    std::vector<std::uint8_t> samples(static_cast<std::size_t>(width) * static_cast<std::size_t>(info.output_components));
    std::vector<std::uint8_t> bgr(static_cast<std::size_t>(width) * 3);
    for (std::int32_t y = 0; y < height; ++y) {
        JSAMPROW row = samples.data();
        JDIMENSION read = 0;
        if (!jpeg.Run([&] { read = jpeg_read_scanlines(&info, &row, 1); }) || read != 1) {
            return Failure{platform::Explained("cannot decode row " + std::to_string(y), jpeg.Diagnostic())};
        }
        const std::uint8_t* pixels = samples.data();
        if (form == RowForm::Cmyk) {
            picture::jpeg::CmykRowToBgr(samples.data(), bgr.data(), info.output_width, info.saw_Adobe_marker);
            pixels = bgr.data();
        } else if (form == RowForm::GrayIndexes) {
            for (std::int32_t x = 0; x < width; ++x) {
                bgr[3 * static_cast<std::size_t>(x)] = bgr[3 * static_cast<std::size_t>(x) + 1] =
                    bgr[3 * static_cast<std::size_t>(x) + 2] = samples[static_cast<std::size_t>(x)];
            }
            pixels = bgr.data();
        }
        scalers.AddOpaqueRow(y, pixels, 3, true);
    }
    return scalers.Results();
}

} // namespace convert
