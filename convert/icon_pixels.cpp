/*
 * Implements the pixel steps from a picture to one square icon image. A rectangle is chosen by one
 * of two fittings, and the picture is scaled into it by one of four filters and placed on a
 * transparent square. The square is then either flattened onto white and keyed, or only has its
 * fully transparent pixels cleared. Scale switches to nearest pixel for whole enlargements, and
 * SampleNearest serves both Scale and callers whose pixels are held elsewhere.
 */
#include "convert/icon_pixels.h"

#include "convert/area_scaler.h"
#include "convert/near_white.h"
#include "convert/resample.h"
#include "icon/preview_painter.h"
#include "platform/nearest_sample.h"

#include <algorithm>
#include <cstring>

namespace convert {

platform::RECT FittedRect(std::int32_t pictureWidth, std::int32_t pictureHeight, std::int32_t size)
{
    return icon::FitPicture(pictureWidth, pictureHeight, size, size);
}

platform::RECT OwnFittedRect(std::int32_t pictureWidth, std::int32_t pictureHeight, std::int32_t size)
{
    // The sides are widened to 64 bits so that the rounding numerator cannot overflow; a negative
    // size counts as 0.
    const std::int64_t longSide = std::max(pictureWidth, pictureHeight);
    const std::int64_t shortSide = std::min(pictureWidth, pictureHeight);
    const std::int64_t whole = std::max(size, std::int32_t{0});
    std::int64_t fitted = 0;
    if (shortSide > 0 && whole > 0) {
        // floor(whole * short / long + 1/2), exactly: every term fits in 64 bits for any int32 sides.
        fitted = std::max<std::int64_t>(1, (2 * whole * shortSide + longSide) / (2 * longSide));
    }
    // Example: a 300 x 200 picture at size 32 gives fitted = (12800 + 300) / 600 = 21, start = (32
    // - 21) / 2 = 5 and end = 26, leaving 5 band rows above and 6 below.
    const auto start = static_cast<std::int32_t>((whole - fitted) / 2);
    const auto end = static_cast<std::int32_t>(start + fitted);
    // Landscape and empty pictures take the full width with bands above and below; square and
    // portrait ones take the full height, so a square picture gets start 0 and fills the whole
    // square.
    if (pictureHeight < pictureWidth || shortSide <= 0) {
        return {0, start, size, end};
    }
    return {start, 0, end, size};
}

bool IsWholeEnlargement(std::int32_t sourceWidth, std::int32_t sourceHeight, std::int32_t width, std::int32_t height)
{
    // For example, 16 x 16 to 64 x 64 qualifies, and so does 16 x 16 to 48 x 32, since the axes
    // may differ; 16 to 40 does not qualify.
    return sourceWidth > 0 && sourceHeight > 0 && width >= sourceWidth && height >= sourceHeight &&
           width % sourceWidth == 0 && height % sourceHeight == 0;
}

picture::RgbaImage Scale(const picture::RgbaImage& source, std::int32_t width, std::int32_t height, Filter filter,
                         Light light)
{
    // A target of zero or less, or an empty source, gives an empty image.
    if (width <= 0 || height <= 0 || source.IsEmpty()) {
        return {};
    }
    // Enlarged a whole number of times on both axes, each source pixel becomes a
    // block of its own colour: a smooth kernel would only blur a sprite's edges
    // (and a 1 x 1 picture stays one colour at every size).
    switch (IsWholeEnlargement(source.width, source.height, width, height) ? Filter::Nearest : filter) {
    case Filter::Area: return ScaleArea(source, width, height, light);
    case Filter::Lanczos: return Resample(source, width, height, Kernel::Lanczos3, light);
    case Filter::Mitchell: return Resample(source, width, height, Kernel::Mitchell, light);
    case Filter::Nearest: break;
    }
    // Reached by Nearest, or by any filter on a whole enlargement; the lambda reads the source
    // pixels directly.
    return SampleNearest(source.width, source.height, width, height,
                         [&](std::int32_t x, std::int32_t y) { return source.Pixel(x, y); });
}

picture::RgbaImage SampleNearest(std::int32_t sourceWidth, std::int32_t sourceHeight, std::int32_t width,
                                 std::int32_t height,
                                 const std::function<const std::uint8_t*(std::int32_t x, std::int32_t y)>& pixelAt)
{
    picture::RgbaImage image;
    image.width = width;
    image.height = height;
    // Relies on both sizes being positive, as the header requires. Each output pixel copies the
    // source pixel that NearestSourceIndex picks on each axis.
    image.pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    for (std::int32_t y = 0; y < height; ++y) {
        // The source row is worked out once per output row, not once per pixel.
        const auto sy = static_cast<std::int32_t>(platform::NearestSourceIndex(y, sourceHeight, height));
        for (std::int32_t x = 0; x < width; ++x) {
            const auto sx = static_cast<std::int32_t>(platform::NearestSourceIndex(x, sourceWidth, width));
            std::memcpy(image.Pixel(x, y), pixelAt(sx, sy), 4);
        }
    }
    return image;
}

picture::RgbaImage Place(const picture::RgbaImage& scaled, const platform::RECT& where, std::int32_t size)
{
    picture::RgbaImage image;
    image.width = size;
    image.height = size;
    // The zero fill leaves everything outside `where` as 0, 0, 0, 0; scaled pixels that would land
    // outside the square are skipped by the bounds check.
    image.pixels.assign(static_cast<std::size_t>(size) * static_cast<std::size_t>(size) * 4, 0);
    for (std::int32_t y = 0; y < scaled.height; ++y) {
        for (std::int32_t x = 0; x < scaled.width; ++x) {
            const std::int32_t tx = where.left + x, ty = where.top + y;
            if (tx >= 0 && tx < size && ty >= 0 && ty < size) {
                std::memcpy(image.Pixel(tx, ty), scaled.Pixel(x, y), 4);
            }
        }
    }
    return image;
}

void FlattenOnWhite(picture::RgbaImage& image)
{
    for (std::size_t i = 0; i < image.pixels.size(); i += 4) {
        const unsigned alpha = image.pixels[i + 3];
        for (int c = 0; c < 3; ++c) {
            // A rounded blend over white: red 200 at alpha 128 gives (25600 + 32385 + 127) / 255 =
            // 227.
            image.pixels[i + c] =
                static_cast<std::uint8_t>((image.pixels[i + c] * alpha + 255 * (255 - alpha) + 127) / 255);
        }
        // After this every pixel is opaque, so on white the transparency is decided by KeyWhite
        // alone.
        image.pixels[i + 3] = 255;
    }
}

void KeyWhite(picture::RgbaImage& image, int whiteTolerance)
{
    for (std::size_t i = 0; i < image.pixels.size(); i += 4) {
        const bool white = IsNearWhite(image.pixels[i], image.pixels[i + 1], image.pixels[i + 2], whiteTolerance);
        // Alpha becomes strictly 0 or 255, whatever it was before; ClearTransparent then zeroes
        // the colour of the keyed pixels.
        image.pixels[i + 3] = white ? 0 : 255;
    }
    ClearTransparent(image);
}

void ClearTransparent(picture::RgbaImage& image)
{
    for (std::size_t i = 0; i < image.pixels.size(); i += 4) {
        // Only an alpha of exactly 0 is cleared; alpha 1 keeps its colour.
        if (image.pixels[i + 3] == 0) {
            std::memset(&image.pixels[i], 0, 4);
        }
    }
}

} // namespace convert
