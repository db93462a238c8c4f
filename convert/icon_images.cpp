/*
 * Chooses between the two image-making ways and their storage. IconPixels fits, scales and
 * finishes a picture. StoreImage or StoreWindowIcon then turn the result into a stored entry, PNG
 * or classic according to its size and the requested Storage.
 */
#include "convert/icon_images.h"

#include <utility>

namespace convert {

namespace {

bool StoredAsPng(std::int32_t size, Storage storage)
{
    // Bmp always gives false, and Default picks PNG only at kPngByDefaultSize or more: a 48-pixel
    // image stays classic, while a 256 one becomes PNG.
    return storage == Storage::Png || (storage == Storage::Default && size >= kPngByDefaultSize);
}

} // namespace

Filter FilterFor(const IconOptions& options, bool onWhite)
{
    // An explicit filter always wins; when none is set, on white gives Nearest and the own way
    // gives Lanczos.
    return options.filter.value_or(onWhite ? Filter::Nearest : Filter::Lanczos);
}

picture::RgbaImage FinishIconPixels(const picture::RgbaImage& scaled, const platform::RECT& where, std::int32_t size,
                                    bool onWhite, int whiteTolerance)
{
    picture::RgbaImage image = Place(scaled, where, size);
    if (onWhite) {
        FlattenOnWhite(image);
        KeyWhite(image, whiteTolerance);
    } else {
        ClearTransparent(image);
    }
    return image;
}

picture::RgbaImage IconPixels(const picture::RgbaImage& picture, std::int32_t size, bool onWhite, Filter filter,
                              Light light, int whiteTolerance)
{
    // Only the fitted rectangle is resampled; Place then adds the bands around it.
    const platform::RECT where = FittedRect(picture.width, picture.height, size, onWhite);
    return FinishIconPixels(Scale(picture, where.right - where.left, where.bottom - where.top, filter, light), where,
                            size, onWhite, whiteTolerance);
}

platform::Expected<IconEntry> StoreImage(const picture::RgbaImage& image, Storage storage)
{
    if (StoredAsPng(image.width, storage)) {
        return PngEntry(image);
    }
    return ClassicEntry(image);
}

platform::Expected<IconEntry> StoreWindowIcon(platform::UniqueIcon icon, std::int32_t size, Storage storage)
{
    platform::Expected<IconEntry> entry = WindowEntry(std::move(icon));
    // A failed window entry, or one that stays classic, is returned unchanged; otherwise the
    // window's pixels are decoded back and encoded again as PNG.
    if (!entry || !StoredAsPng(size, storage)) {
        return entry;
    }
    const platform::Expected<picture::RgbaImage> pixels = MaskedPixelsOf(*entry);
    if (!pixels) {
        return platform::Failure{pixels.Diagnostic()};
    }
    return PngEntry(*pixels);
}

} // namespace convert
