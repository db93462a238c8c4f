/*
 * Makes the icon entries of a picture a module decodes. Each size's fitted place is worked out
 * from the upright picture, and a module that scales is asked to decode at a working size near the
 * largest of those places. The decoded picture then goes one of three ways. At full size and
 * untrimmed, its colour is converted and it goes to UprightEntries. Trimmed, it goes to
 * TrimmedEntries as its author saw it. Otherwise each size is scaled from the working bitmap into
 * its place. The picture's notes are filled along the way.
 */
#include "convert/module_entries.h"

#include "convert/author_view.h"
#include "convert/trimmed_entries.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace convert {

WorkingSize WorkingSizeFor(std::int32_t width, std::int32_t height, std::int32_t fittedWidth,
                           std::int32_t fittedHeight)
{
    // The products are 64-bit, so a fitted side times kWorkingScale cannot overflow. For a 4000 x
    // 3000 picture fitted at most 256 x 192, this gives 768 x 576, which is kept because both
    // sides are below the picture's.
    const std::int64_t workingWidth = std::int64_t{fittedWidth} * kWorkingScale;
    const std::int64_t workingHeight = std::int64_t{fittedHeight} * kWorkingScale;
    // A side of 0 or less, or a working side that would reach the picture's own, gives the full
    // size, so a scaled decode is only ever smaller on both axes.
    if (fittedWidth <= 0 || fittedHeight <= 0 || workingWidth >= width || workingHeight >= height) {
        return {width, height};
    }
    return {static_cast<std::int32_t>(workingWidth), static_cast<std::int32_t>(workingHeight)};
}

MadeEntries ModulePictureEntries(modules::ModulePicture& picture, std::span<const int> sizes, bool onWhite,
                                 const IconOptions& options, PictureNotes& notes,
                                 const std::function<std::string(const std::string&)>& cannotRead)
{
    const picture::PictureFacts facts = picture.Facts();
    const bool swaps = picture::SwapsSides(facts.orientation);
    // The places are fitted to the upright sides, because the icon shows the picture turned as its
    // facts say.
    const picture::TurnedSize upright = picture::TurnedSizeOf(facts.orientation, picture.Width(), picture.Height());
    std::vector<platform::RECT> places;
    std::int32_t largestWidth = 0;
    std::int32_t largestHeight = 0;
    for (const int size : sizes) {
        places.push_back(FittedRect(upright.width, upright.height, size, onWhite));
        // The largest width and the largest height are tracked apart and may come from different
        // sizes.
        largestWidth = std::max(largestWidth, places.back().right - places.back().left);
        largestHeight = std::max(largestHeight, places.back().bottom - places.back().top);
    }
    WorkingSize working{picture.Width(), picture.Height()};
    // A module that cannot scale, or a trimmed picture, is decoded at its stored size.
    if (picture.Scales() && !options.trim) {
        // Decoded as stored: the largest fitted picture's sides as the file has them.
        working = swaps ? WorkingSizeFor(picture.Width(), picture.Height(), largestHeight, largestWidth)
                        : WorkingSizeFor(picture.Width(), picture.Height(), largestWidth, largestHeight);
    }
    platform::Expected<picture::RgbaImage> decoded = picture.Decode(working.width, working.height);
    if (!decoded) {
        return platform::Failure{cannotRead(decoded.Diagnostic())};
    }
    // The decode's own account of missing data becomes the picture's note.
    notes.cutShort = decoded->cutShort;
    // The decoded image carries the picture's facts, which the steps below go by.
    decoded->facts = facts;
    // Decoded at full size and untrimmed, the picture takes the same path as one decoded whole,
    // and the places fitted above are not used.
    if (!options.trim && working.width == picture.Width() && working.height == picture.Height()) {
        ConvertToSrgb(*decoded, ManagesColour(options, onWhite), notes);
        return UprightEntries(*decoded, facts.orientation, sizes, onWhite, options);
    }
    // From here the picture is either a scaled decode or trimmed; either way it is turned upright
    // with its colour managed.
    picture::RgbaImage seen = AsAuthorSaw(std::move(*decoded), ManagesColour(options, onWhite), notes);
    if (options.trim) {
        return TrimmedEntries(std::move(seen), sizes, onWhite, options);
    }
    // Fitted by the picture's own size, scaled from the working one.
    const Filter filter = FilterFor(options, onWhite);
    return EntriesOfEachSize(sizes, [&](std::size_t i) {
        // places and sizes were both filled in the order of `sizes`, so index i pairs each size
        // with its place.
        const platform::RECT& place = places[i];
        const picture::RgbaImage scaled =
            Scale(seen, place.right - place.left, place.bottom - place.top, filter, LightFor(options));
        return StoreImage(FinishIconPixels(scaled, place, sizes[i], onWhite, options.whiteTolerance),
                          options.storage);
    });
}

} // namespace convert
