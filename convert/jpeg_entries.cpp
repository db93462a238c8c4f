#include "convert/jpeg_entries.h"

#include "convert/bitmap_pixels.h"
#include "convert/icon_pixels.h"
#include "convert/jpeg_area.h"
#include "convert/jpeg_input.h"
#include "convert/jpeg_preview.h"
#include "icon/icon_maker.h"
#include "picture/white_key.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace convert {

namespace {

using picture::RgbaImage;

// Every size scaled with `filter` from one decode, at the DCT scale the largest allows.
std::optional<MadeEntries> Smoothly(std::unique_ptr<JpegInput> input, std::span<const int> sizes, bool onWhite,
                                    Filter filter, Storage storage)
{
    std::vector<std::pair<std::int32_t, std::int32_t>> targets;
    std::vector<platform::RECT> places;
    for (const int size : sizes) {
        const platform::RECT place = FittedRect(input->width, input->height, size);
        if (place.right <= place.left || place.bottom <= place.top) {
            return std::nullopt;
        }
        places.push_back(place);
        targets.emplace_back(place.right - place.left, place.bottom - place.top);
    }
    const platform::Expected<std::vector<RgbaImage>> scaled = ScaleJpegSmoothly(*input, targets, filter);
    if (!scaled) {
        return std::nullopt;
    }
    input.reset(); // the decoder's memory goes before the images are stored
    return EntriesOfEachSize(sizes, [&](std::size_t i) {
        return StoreImage(FinishIconPixels((*scaled)[i], places[i], sizes[i], onWhite), storage);
    });
}

// The window's way: each capture made into an icon as the window makes it.
MadeEntries OnWhite(JpegCaptures& captures, std::span<const int> sizes, Storage storage)
{
    return WindowIconsOfEachSize(sizes, storage, [&](std::size_t i) {
        platform::UniqueIcon icon = icon::MakeIconFromBitmap(*captures[i], picture::kWhiteKey);
        captures[i].reset();
        return icon;
    });
}

// Without a background: a JPEG has no transparency of its own, so only the
// bands beside the picture's own fitting are transparent.
MadeEntries WithoutBackground(JpegCaptures& captures, std::int32_t width, std::int32_t height,
                              std::span<const int> sizes, Storage storage)
{
    return EntriesOfEachSize(sizes, [&](std::size_t i) -> platform::Expected<IconEntry> {
        platform::Expected<RgbaImage> pixels = OpaquePixelsOf(*captures[i]);
        captures[i].reset();
        if (!pixels) {
            return platform::Failure{pixels.Diagnostic()};
        }
        const platform::RECT r = FittedRect(width, height, sizes[i]);
        for (std::int32_t y = 0; y < pixels->height; ++y) {
            for (std::int32_t x = 0; x < pixels->width; ++x) {
                if (x < r.left || x >= r.right || y < r.top || y >= r.bottom) {
                    std::fill_n(pixels->Pixel(x, y), 4, 0);
                }
            }
        }
        return StoreImage(*pixels, storage);
    });
}

} // namespace

std::optional<MadeEntries> StreamedJpegEntries(const std::string& path, std::span<const int> sizes,
                                               const IconOptions& options)
{
    platform::Expected<std::unique_ptr<JpegInput>> opened = OpenJpeg(path);
    if (!opened) {
        return std::nullopt;
    }
    std::unique_ptr<JpegInput> input = std::move(*opened);
    const bool onWhite = options.background != Background::None;
    if (options.filter != Filter::Nearest) {
        return Smoothly(std::move(input), sizes, onWhite, options.filter, options.storage);
    }
    platform::Expected<JpegCaptures> captures = PaintJpegPreviews(*input, sizes, picture::kWhiteKey);
    if (!captures) {
        return std::nullopt;
    }
    const std::int32_t width = input->width;
    const std::int32_t height = input->height;
    input.reset(); // the decoder's memory goes before the icons are made
    return onWhite ? OnWhite(*captures, sizes, options.storage)
                   : WithoutBackground(*captures, width, height, sizes, options.storage);
}

} // namespace convert
