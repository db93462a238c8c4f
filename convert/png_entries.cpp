/*
 * Makes a PNG's icon images in one of two ways. FromWhole decodes the whole picture, converts it
 * to sRGB and makes each size with UprightIconPixels. PngIconImages takes that way for interlaced
 * or turned pictures. Otherwise it streams rows through an optional profile transform into
 * RowScalers, one target per size, and finishes each scaled image into its fitted place.
 */
#include "convert/png_entries.h"

#include "convert/author_view.h"
#include "convert/row_scalers.h"
#include "picture/rgba/png_stream.h"

#include <memory>
#include <utility>

namespace convert {

namespace {

using picture::RgbaImage;

platform::Expected<std::vector<RgbaImage>> FromWhole(picture::PngRows& png, std::span<const int> sizes, bool onWhite,
                                                     const IconOptions& options, PictureNotes& notes)
{
    platform::Expected<RgbaImage> whole = png.DecodeWhole();
    if (!whole) {
        return platform::Failure{whole.Diagnostic()};
    }
    // The colour is converted once, before any size is made, so every size comes from the same
    // sRGB picture.
    ConvertToSrgb(*whole, ManagesColour(options, onWhite), notes);
    std::vector<RgbaImage> images;
    for (const int size : sizes) {
        images.push_back(UprightIconPixels(*whole, whole->facts.orientation, size, onWhite, FilterFor(options, onWhite),
                                           LightFor(options), options.whiteTolerance));
    }
    return images;
}

} // namespace

platform::Expected<std::vector<RgbaImage>> PngIconImages(const std::string& path, std::span<const int> sizes,
                                                         bool onWhite, const IconOptions& options,
                                                         PictureNotes& notes)
{
    platform::Expected<std::unique_ptr<picture::PngRows>> opened = picture::PngRows::Open(path);
    if (!opened) {
        return platform::Failure{opened.Diagnostic()};
    }
    std::unique_ptr<picture::PngRows> png = std::move(*opened);
    // Interlaced rows do not arrive finished top first. For a turned picture, the places fitted
    // below from the stored sides would not match the upright picture.
    if (png->Interlaced() || png->Facts().orientation != picture::Orientation::AsStored) {
        return FromWhole(*png, sizes, onWhite, options, notes);
    }
    const std::optional<colour::SrgbTransform> transform =
        ProfileTransform(png->Facts().iccProfile, colour::PixelLayout::Rgba, ManagesColour(options, onWhite), notes);
    // A buffer for one converted row, reused for each row; it is empty when there is no transform.
    std::vector<std::uint8_t> converted(transform ? std::size_t{4} * static_cast<std::size_t>(png->Width()) : 0);
    std::vector<platform::RECT> places;
    std::vector<ScaleTarget> targets;
    for (const int size : sizes) {
        // Fitted from the stored sides, which are the upright ones here.
        places.push_back(FittedRect(png->Width(), png->Height(), size, onWhite));
        targets.emplace_back(places.back().right - places.back().left, places.back().bottom - places.back().top);
    }
    RowScalers scalers(png->Width(), png->Height(), targets, FilterFor(options, onWhite), LightFor(options));
    // A set Outcome holds the decode's failure, which is returned as it is.
    if (const platform::Outcome problem =
            png->DecodeRows([&](std::int32_t y, const std::uint8_t* rgba) {
                if (transform) {
                    // The row is converted into the buffer, and rgba is pointed at it so the
                    // scalers read the converted row.
                    transform->Convert(rgba, converted.data(), static_cast<std::size_t>(png->Width()));
                    rgba = converted.data();
                }
                scalers.AddRow(y, rgba);
            })) {
        return *problem;
    }
    png.reset(); // the decoder's memory goes before the images are made
    std::vector<RgbaImage> scaled = scalers.Results();
    std::vector<RgbaImage> images;
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        // Each scaled image is released once its finished image is made, so the two are not all
        // held at once.
        images.push_back(FinishIconPixels(scaled[i], places[i], sizes[i], onWhite, options.whiteTolerance));
        scaled[i] = {};
    }
    return images;
}

} // namespace convert
