#include "convert/svg_entries.h"

#include "convert/icon_pixels.h"
#include "convert/trim.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace convert {

namespace {

// The part of the document an icon shows, in the document's pixels.
struct Drawn {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
};

// The fitting rules count whole pixels; a document's size need not be whole,
// so its proportions are given to them as this many pixels on the long side.
inline constexpr double kProportionsLongSide = 1 << 20;

// A trimmed drawing's borders are found on a drawing this large on its long side.
inline constexpr double kTrimDrawingLongSide = 1024;

platform::RECT Fitted(const Drawn& drawn, std::int32_t size, bool onWhite)
{
    const double scale = kProportionsLongSide / std::max(drawn.width, drawn.height);
    const auto side = [scale](double length) {
        return static_cast<std::int32_t>(std::max(1.0, std::round(length * scale)));
    };
    return FittedRect(side(drawn.width), side(drawn.height), size, onWhite);
}

// The part of the document left once the borders of a large drawing of it are trimmed.
platform::Expected<Drawn> TrimmedPart(const svg::SvgDocument& document)
{
    const double scale = kTrimDrawingLongSide / std::max(document.Width(), document.Height());
    const auto columns = static_cast<std::int32_t>(std::max(1.0, std::round(document.Width() * scale)));
    const auto rows = static_cast<std::int32_t>(std::max(1.0, std::round(document.Height() * scale)));
    const platform::Expected<picture::RgbaImage> drawing =
        document.Render(columns, rows, {0, 0, static_cast<double>(columns), static_cast<double>(rows)});
    if (!drawing) {
        return platform::Failure{drawing.Diagnostic()};
    }
    const platform::RECT kept = TrimmedBounds(*drawing);
    const double across = document.Width() / columns;
    const double down = document.Height() / rows;
    return Drawn{kept.left * across, kept.top * down, (kept.right - kept.left) * across,
                 (kept.bottom - kept.top) * down};
}

} // namespace

MadeEntries SvgEntries(const svg::SvgDocument& document, std::span<const int> sizes, bool onWhite,
                       const IconOptions& options)
{
    Drawn drawn{0, 0, document.Width(), document.Height()};
    if (options.trim) {
        platform::Expected<Drawn> trimmed = TrimmedPart(document);
        if (!trimmed) {
            return platform::Failure{trimmed.Diagnostic()};
        }
        drawn = *trimmed;
    }
    return EntriesOfEachSize(sizes, [&](std::size_t i) -> platform::Expected<IconEntry> {
        const platform::RECT where = Fitted(drawn, sizes[i], onWhite);
        const std::int32_t width = where.right - where.left;
        const std::int32_t height = where.bottom - where.top;
        // The drawn part fills the fitted rectangle; the rest of the document falls outside it.
        const double across = width / drawn.width;
        const double down = height / drawn.height;
        const platform::Expected<picture::RgbaImage> drawing =
            document.Render(width, height,
                            {-drawn.x * across, -drawn.y * down, document.Width() * across, document.Height() * down});
        if (!drawing) {
            return platform::Failure{drawing.Diagnostic()};
        }
        return StoreImage(FinishIconPixels(*drawing, where, sizes[i], onWhite, options.whiteTolerance),
                          options.storage);
    });
}

} // namespace convert
