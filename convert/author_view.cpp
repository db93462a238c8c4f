/*
 * Turns a picture's stored pixels into what its author saw. ProfileTransform builds the sRGB
 * conversion, ConvertToSrgb applies it in place to the RGBA pixels, and AsAuthorSaw then turns the
 * result by its orientation. UprightIconPixels makes one icon size from the stored pixels without
 * turning the full picture: it either samples each icon pixel from its stored place or scales with
 * the stored sides and turns only the small result. UprightEntries repeats this for each size.
 */
#include "convert/author_view.h"

#include "picture/orientation.h"

#include <utility>

namespace convert {

std::optional<colour::SrgbTransform> ProfileTransform(std::span<const std::uint8_t> profile,
                                                      colour::PixelLayout layout, bool manageColour,
                                                      PictureNotes& notes)
{
    // No profile, or colour not managed: nothing, and no note.
    if (!manageColour || profile.empty()) {
        return std::nullopt;
    }
    platform::Expected<colour::SrgbTransform> transform = colour::SrgbTransform::For(profile, layout);
    if (!transform) {
        // The reason the profile was refused goes into the notes; the picture stays unconverted.
        notes.profileIgnored = transform.Diagnostic();
        return std::nullopt;
    }
    return std::move(*transform);
}

void ConvertToSrgb(picture::RgbaImage& image, bool manageColour, PictureNotes& notes)
{
    if (const std::optional<colour::SrgbTransform> transform =
            ProfileTransform(image.facts.iccProfile, colour::PixelLayout::Rgba, manageColour, notes)) {
        // In place, over width * height RGBA pixels.
        transform->Convert(image.pixels.data(), image.pixels.data(),
                           static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height));
        image.facts.iccProfile.clear(); // the pixels are sRGB now
    }
}

picture::RgbaImage AsAuthorSaw(picture::RgbaImage stored, bool manageColour, PictureNotes& notes)
{
    ConvertToSrgb(stored, manageColour, notes);
    // Read before `stored` is moved into Turned.
    const picture::Orientation orientation = stored.facts.orientation;
    return picture::Turned(std::move(stored), orientation);
}

picture::RgbaImage UprightIconPixels(const picture::RgbaImage& stored, picture::Orientation orientation,
                                     std::int32_t size, bool onWhite, Filter filter, Light light, int whiteTolerance)
{
    const picture::TurnedSize upright = picture::TurnedSizeOf(orientation, stored.width, stored.height);
    const platform::RECT where = FittedRect(upright.width, upright.height, size, onWhite);
    const std::int32_t width = where.right - where.left;
    const std::int32_t height = where.bottom - where.top;
    // A fit with no area still goes through FinishIconPixels, with an empty picture.
    if (width <= 0 || height <= 0) {
        return FinishIconPixels({}, where, size, onWhite, whiteTolerance);
    }
    // A whole-number enlargement is sampled by nearest pixel whatever the filter.
    if (filter == Filter::Nearest || IsWholeEnlargement(upright.width, upright.height, width, height)) {
        // Sampled as Scale samples the upright picture, each pixel fetched from its stored place.
        const picture::RgbaImage sampled =
            SampleNearest(upright.width, upright.height, width, height, [&](std::int32_t x, std::int32_t y) {
                // Maps the upright x, y back to where that pixel is stored.
                const picture::StoredPoint at = picture::StoredPointOf(orientation, stored.width, stored.height, x, y);
                return stored.Pixel(at.x, at.y);
            });
        return FinishIconPixels(sampled, where, size, onWhite, whiteTolerance);
    }
    // The kernels are symmetric, so scaling and turning may come in either order.
    const bool swaps = picture::SwapsSides(orientation);
    // When the orientation swaps sides the stored picture is scaled to height x width, e.g. a 32 x
    // 16 fit is scaled to 16 x 32 and comes out 32 x 16 once turned.
    const picture::RgbaImage scaled =
        Scale(stored, swaps ? height : width, swaps ? width : height, filter, light);
    return FinishIconPixels(picture::Turned(scaled, orientation), where, size, onWhite, whiteTolerance);
}

MadeEntries UprightEntries(const picture::RgbaImage& stored, picture::Orientation orientation,
                           std::span<const int> sizes, bool onWhite, const IconOptions& options)
{
    // Each index i makes the entry for sizes[i].
    return EntriesOfEachSize(sizes, [&](std::size_t i) {
        return StoreImage(UprightIconPixels(stored, orientation, sizes[i], onWhite, FilterFor(options, onWhite),
                                            LightFor(options), options.whiteTolerance),
                          options.storage);
    });
}

} // namespace convert
