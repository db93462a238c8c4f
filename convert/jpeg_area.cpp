/*
 * Picks libjpeg's DCT scale for a set of target sizes, then feeds the decoded rows to the row
 * scalers. Pictures stored upright go row by row as they decode; turned ones are first made into
 * one upright picture at the DCT scale.
 */
#include "convert/jpeg_area.h"

#include "convert/jpeg_rows.h"
#include "convert/row_scalers.h"
#include "picture/orientation.h"

#include <utility>

namespace convert {

namespace {

using picture::RgbaImage;

std::int64_t ScaledSide(std::int64_t side, int eighths)
{
    // Worked: side 1000 at 3 eighths is 3007 / 8 = 375; side 10 at 1 eighth is 17 / 8 = 2, not 1.
    return (side * eighths + 7) / 8; // libjpeg rounds the scaled size up
}

} // namespace

int DctScaleEighths(std::int32_t width, std::int32_t height,
                    std::span<const std::pair<std::int32_t, std::int32_t>> targets)
{
    for (int eighths = 1; eighths < 8; ++eighths) {
        bool enough = true;
        for (const auto& [w, h] : targets) {
            // Both sides must clear the margin for every target. Worked: 1000x800 and a 48x48
            // target need 144 each; 1/8 gives 125x100 and fails, 2/8 gives 250x200, so 2 is
            // chosen.
            enough = enough && ScaledSide(width, eighths) >= std::int64_t{kDctScalingMargin} * w &&
                     ScaledSide(height, eighths) >= std::int64_t{kDctScalingMargin} * h;
        }
        if (enough) {
            return eighths;
        }
    }
    // No scale below 8/8 keeps the margin, so the full-size picture is decoded; with no targets, 1
    // is returned instead.
    return 8;
}

platform::Expected<std::vector<RgbaImage>>
ScaleJpegSmoothly(JpegInput& input, std::span<const std::pair<std::int32_t, std::int32_t>> targets, Filter filter,
                  Light light, const colour::SrgbTransform* transform)
{
    const picture::Orientation orientation = input.orientation;
    // The DCT scale is chosen on the stored picture, whose sides a turn by a quarter swaps.
    std::vector<std::pair<std::int32_t, std::int32_t>> storedTargets(targets.begin(), targets.end());
    if (picture::SwapsSides(orientation)) {
        for (auto& [w, h] : storedTargets) {
            std::swap(w, h);
        }
    }
    const int eighths = DctScaleEighths(input.width, input.height, storedTargets);
    platform::Expected<JpegRows> rows = JpegRows::Start(input, eighths, transform);
    if (!rows) {
        return platform::Failure{rows.Diagnostic()};
    }
    if (orientation == picture::Orientation::AsStored) {
        // Sized by the rows' DCT-scaled width and height, not the stored size in input.
        RowScalers scalers(rows->Width(), rows->Height(), targets, filter, light);
        for (std::int32_t y = 0; y < rows->Height(); ++y) {
            const platform::Expected<const std::uint8_t*> bgr = rows->Next();
            if (!bgr) {
                return platform::Failure{bgr.Diagnostic()};
            }
            scalers.AddOpaqueRow(y, *bgr, 3, true);
        }
        return scalers.Results();
    }
    // Stored turned, its rows land in columns or from the other end: they are
    // scaled once all are in, upright (the DCT-scaled picture is small).
    const platform::Expected<RgbaImage> upright = UprightPictureOf(*rows, orientation);
    if (!upright) {
        return platform::Failure{upright.Diagnostic()};
    }
    RowScalers scalers(upright->width, upright->height, targets, filter, light);
    const std::size_t stride = static_cast<std::size_t>(upright->width) * 4;
    for (std::int32_t y = 0; y < upright->height; ++y) {
        // The upright picture has 4 bytes a pixel, so row y starts stride * y bytes in.
        scalers.AddOpaqueRow(y, upright->pixels.data() + stride * static_cast<std::size_t>(y), 4, false);
    }
    return scalers.Results();
}

} // namespace convert
