/*
 * Fits a picture into a client area with its proportions kept, between two background bands, and
 * paints it. FittedExtent and NearestHalfEven give the picture's rows or columns, Margin centres
 * them, and LayOutPreview builds the rectangles at origin 0, 0. PaintPreviewFrame moves them to
 * the client and fills the bands, and PaintPreview stretches the picture into the rectangle it
 * returns.
 */
#include "icon/preview_painter.h"

#include "platform/gdi.h"
#include "platform/gdi_scope.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace icon {

using platform::RECT;

std::int32_t NearestHalfEven(double value)
{
    double whole = std::floor(value);
    const double fraction = value - whole;
    // Halves go up only from an odd floor: 2.5 stays 2, 3.5 becomes 4. Floor and the subtraction
    // are exact, so no rounding mode is involved.
    if (fraction > 0.5 || (fraction == 0.5 && std::fmod(whole, 2.0) != 0.0))
        whole += 1.0;
    // Also false for not-a-number.
    if (!(whole >= std::numeric_limits<std::int32_t>::min() && whole <= std::numeric_limits<std::int32_t>::max()))
        return 0;
    return static_cast<std::int32_t>(whole);
}

namespace {

// nearest(client / (long / short)), but at least 1 in a client of any size, so
// that a thin picture keeps the thinnest extent equal margins leave it (1 in an
// odd client, 2 in an even one) instead of vanishing; 0 when a side is 0 or
// less, where the ratio has no finite value.
std::int32_t FittedExtent(std::int32_t longSide, std::int32_t shortSide, std::int32_t client)
{
    if (longSide <= 0 || shortSide <= 0)
        return 0;
    const double ratio = static_cast<double>(longSide) / static_cast<double>(shortSide);
    const std::int32_t extent = NearestHalfEven(static_cast<double>(client) / ratio);
    // Example: 1000 x 1 in a 65 x 65 client gives t 0.065, nearest 0, raised to 1; the margin is
    // then 32, leaving one row.
    return client > 0 ? std::max(extent, std::int32_t{1}) : extent;
}

// (client - extent) / 2 truncated toward zero, computed without overflow.
std::int32_t Margin(std::int32_t client, std::int32_t extent)
{
    // The subtraction runs in 64 bits, so a negative client or a large extent cannot overflow.
    return static_cast<std::int32_t>((std::int64_t{client} - extent) / 2);
}

} // namespace

TPreviewLayout LayOutPreview(std::int32_t pictureWidth, std::int32_t pictureHeight, std::int32_t clientWidth,
                             std::int32_t clientHeight)
{
    if (pictureHeight < pictureWidth) {
        // Example: 200 x 100 in 64 x 64 gives ratio 2, extent 32, top 16, bottom 48.
        const std::int32_t top = Margin(clientHeight, FittedExtent(pictureWidth, pictureHeight, clientWidth));
        const std::int32_t bottom = clientHeight - top;
        return {{0, top, clientWidth, bottom}, {0, 0, clientWidth, top}, {0, bottom, clientWidth, clientHeight}};
    }
    // A square picture has ratio 1, so its extent is clientHeight.
    const std::int32_t left = Margin(clientWidth, FittedExtent(pictureHeight, pictureWidth, clientHeight));
    const std::int32_t right = clientWidth - left;
    return {{left, 0, right, clientHeight}, {0, 0, left, clientHeight}, {right, 0, clientWidth, clientHeight}};
}

RECT FitPicture(std::int32_t pictureWidth, std::int32_t pictureHeight, std::int32_t clientWidth,
                std::int32_t clientHeight)
{
    return LayOutPreview(pictureWidth, pictureHeight, clientWidth, clientHeight).Picture;
}

RECT PaintPreviewFrame(platform::HDC dc, const RECT& client, std::int32_t pictureWidth, std::int32_t pictureHeight,
                       platform::HBRUSH background)
{
    // LayOutPreview works at origin 0, 0; this shifts each rectangle by the client's top-left
    // corner.
    const auto place = [&client](RECT r) {
        return RECT{r.left + client.left, r.top + client.top, r.right + client.left, r.bottom + client.top};
    };
    const TPreviewLayout layout =
        LayOutPreview(pictureWidth, pictureHeight, client.right - client.left, client.bottom - client.top);
    const RECT first = place(layout.FirstBand), second = place(layout.SecondBand);
    platform::FillRect(dc, &first, background);
    platform::FillRect(dc, &second, background);
    platform::SetStretchBltMode(dc, platform::COLORONCOLOR);
    return place(layout.Picture);
}

void PaintPreview(platform::HDC dc, const RECT& client, picture::TRasterBitmap& picture, platform::HBRUSH background)
{
    // With no handle there is nothing to stretch, so the whole client takes the background.
    if (!picture.GetHandle()) {
        platform::FillRect(dc, &client, background);
        return;
    }
    picture.StretchDraw(dc, PaintPreviewFrame(dc, client, picture.Width(), picture.Height(), background));
}

void PaintPreview(platform::HDC dc, const RECT& client, picture::TRasterBitmap& picture,
                  platform::COLORREF background)
{
    // The temporary brush lives until the end of this full expression, so it outlasts the painting
    // call.
    PaintPreview(dc, client, picture, platform::SolidBrushOf(platform::ResolveColor(background)).Get());
}

} // namespace icon
