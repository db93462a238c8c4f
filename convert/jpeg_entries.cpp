#include "convert/jpeg_entries.h"

#include "convert/author_view.h"
#include "convert/bitmap_pixels.h"
#include "convert/icon_pixels.h"
#include "convert/jpeg_area.h"
#include "convert/jpeg_input.h"
#include "convert/jpeg_preview.h"
#include "convert/jpeg_rows.h"
#include "convert/near_white.h"
#include "icon/icon_maker.h"
#include "picture/orientation.h"
#include "picture/white_key.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace convert {

namespace {

using picture::RgbaImage;

// Every size scaled with the options' filter from one decode, at the DCT
// scale the largest allows, each fitted by the picture's upright size.
std::optional<MadeEntries> Smoothly(std::unique_ptr<JpegInput> input, std::span<const int> sizes, bool onWhite,
                                    const IconOptions& options, PictureNotes& notes)
{
    const picture::TurnedSize upright = picture::TurnedSizeOf(input->orientation, input->width, input->height);
    std::vector<std::pair<std::int32_t, std::int32_t>> targets;
    std::vector<platform::RECT> places;
    for (const int size : sizes) {
        const platform::RECT place = FittedRect(upright.width, upright.height, size, onWhite);
        if (place.right <= place.left || place.bottom <= place.top) {
            return std::nullopt;
        }
        // A whole enlargement goes by nearest pixel, which the streamed scalers
        // do not do: so small a picture is read whole instead.
        if (IsWholeEnlargement(upright.width, upright.height, place.right - place.left, place.bottom - place.top)) {
            return std::nullopt;
        }
        places.push_back(place);
        targets.emplace_back(place.right - place.left, place.bottom - place.top);
    }
    // Only the own way shows the colour the profile gives; the window's way shows the stored values.
    const std::optional<colour::SrgbTransform> transform =
        ProfileTransform(input->iccProfile, ProfileLayoutOf(*input), ManagesColour(options, onWhite), notes);
    const platform::Expected<std::vector<RgbaImage>> scaled =
        ScaleJpegSmoothly(*input, targets, FilterFor(options, onWhite), LightFor(options),
                          transform ? &*transform : nullptr);
    if (!scaled) {
        return std::nullopt;
    }
    notes.cutShort = input->jpeg.CutShort();
    input.reset(); // the decoder's memory goes before the images are stored
    return EntriesOfEachSize(sizes, [&](std::size_t i) {
        return StoreImage(FinishIconPixels((*scaled)[i], places[i], sizes[i], onWhite, options.whiteTolerance),
                          options.storage);
    });
}

// The window's way: each capture made into an icon as the window makes it,
// its near-white pixels first made white within the options' tolerance.
MadeEntries OnWhite(JpegCaptures& captures, std::span<const int> sizes, const IconOptions& options)
{
    return WindowIconsOfEachSize(sizes, options.storage, [&](std::size_t i) {
        WhitenNearWhite(*captures[i], options.whiteTolerance);
        platform::UniqueIcon icon = icon::MakeIconFromBitmap(*captures[i], picture::kWhiteKey);
        captures[i].reset();
        return icon;
    });
}

} // namespace

std::optional<MadeEntries> StreamedJpegEntries(const std::string& path, std::span<const int> sizes,
                                               const IconOptions& options, PictureNotes& notes)
{
    const bool onWhite = options.background != Background::None;
    const Filter filter = FilterFor(options, onWhite);
    if (filter == Filter::Nearest && !onWhite) {
        // The captures are fitted as the preview fits; a picture of its own
        // transparency is fitted its own way, from the whole picture (which
        // the window's loader then reads, the file opened once).
        return std::nullopt;
    }
    platform::Expected<std::unique_ptr<JpegInput>> opened = OpenJpeg(path);
    if (!opened) {
        return std::nullopt;
    }
    std::unique_ptr<JpegInput> input = std::move(*opened);
    if (filter != Filter::Nearest) {
        return Smoothly(std::move(input), sizes, onWhite, options, notes);
    }
    platform::Expected<JpegCaptures> captures = PaintJpegPreviews(*input, sizes, picture::kWhiteKey);
    if (!captures) {
        return std::nullopt;
    }
    notes.cutShort = input->jpeg.CutShort();
    input.reset(); // the decoder's memory goes before the icons are made
    return OnWhite(*captures, sizes, options);
}

} // namespace convert
