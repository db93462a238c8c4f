#include "convert/author_view.h"

#include "picture/orientation.h"

#include <utility>

namespace convert {

std::optional<colour::SrgbTransform> ProfileTransform(std::span<const std::uint8_t> profile,
                                                      colour::PixelLayout layout, bool manageColour,
                                                      PictureNotes& notes)
{
    if (!manageColour || profile.empty()) {
        return std::nullopt;
    }
    platform::Expected<colour::SrgbTransform> transform = colour::SrgbTransform::For(profile, layout);
    if (!transform) {
        notes.profileIgnored = transform.Diagnostic();
        return std::nullopt;
    }
    return std::move(*transform);
}

picture::RgbaImage AsAuthorSaw(picture::RgbaImage stored, bool manageColour, PictureNotes& notes)
{
    if (const std::optional<colour::SrgbTransform> transform =
            ProfileTransform(stored.facts.iccProfile, colour::PixelLayout::Rgba, manageColour, notes)) {
        transform->Convert(stored.pixels.data(), stored.pixels.data(),
                           static_cast<std::size_t>(stored.width) * static_cast<std::size_t>(stored.height));
        stored.facts.iccProfile.clear(); // the pixels are sRGB now
    }
    const picture::Orientation orientation = stored.facts.orientation;
    return picture::Turned(std::move(stored), orientation);
}

} // namespace convert
