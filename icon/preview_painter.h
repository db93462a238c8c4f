#pragma once
// The preview's drawing: a picture fitted into a square (or any) client area
// with its proportions kept, centred between two equal background bands, and
// stretched by nearest-neighbour sampling. The preview window and the
// command-line converter's window-like icons both go through FitPicture, so
// both give the same rows and columns for the same picture and size.

#include "picture/raster_bitmap.h"
#include "platform/gdi_types.h"

#include <cstdint>

namespace icon {

// The nearest integer to `value`, halves to the even neighbour, whatever the
// floating-point rounding mode. Values beyond the range of int32 give 0.
std::int32_t NearestHalfEven(double value);

// Where a pictureWidth x pictureHeight picture is drawn in a clientWidth x
// clientHeight area whose top-left corner is 0, 0, and the two background
// bands beside it, in the order they are filled.
//
// Landscape (height < width): ratio = width / height, t = clientWidth / ratio,
// top = (clientHeight - nearest(t)) / 2 (truncated); the picture takes the
// full width and the rows top .. clientHeight - top; the bands lie above and
// below it.
// Portrait or square: ratio = height / width, t = clientHeight / ratio,
// left = (clientWidth - nearest(t)) / 2; the picture takes the full height
// and the columns left .. clientWidth - left; the bands lie left and right of
// it (both empty for a square picture).
//
// Ratios are doubles and nearest() rounds halves to even, so the drawn extent
// is clientHeight - 2 * top (or clientWidth - 2 * left), which may be one more
// than nearest(t). A picture is never fitted to nothing: where nearest(t) is 0
// it counts as 1, so a thin picture takes the 1 row (odd client) or 2 rows
// (even client) that equal bands leave. A picture with a side of 0 or less
// fits into an empty rectangle in the middle (t counts as 0).
struct TPreviewLayout {
    platform::RECT Picture;
    platform::RECT FirstBand;
    platform::RECT SecondBand;
};
TPreviewLayout LayOutPreview(std::int32_t pictureWidth, std::int32_t pictureHeight, std::int32_t clientWidth,
                             std::int32_t clientHeight);

// Just the picture's rectangle of LayOutPreview.
platform::RECT FitPicture(std::int32_t pictureWidth, std::int32_t pictureHeight, std::int32_t clientWidth,
                          std::int32_t clientHeight);

// The part of the painting that does not need the picture's pixels: fits a
// pictureWidth x pictureHeight picture into the client rectangle of `dc`, fills
// the two bands with `background`, sets the stretch mode to COLORONCOLOR, and
// returns the rectangle the picture is to be stretched into.
platform::RECT PaintPreviewFrame(platform::HDC dc, const platform::RECT& client, std::int32_t pictureWidth,
                                 std::int32_t pictureHeight, platform::HBRUSH background);

// Paints `picture` into the client rectangle of `dc`:
// - when the picture yields no handle (GetHandle gives 0, as an empty picture
//   does), the whole client rectangle is filled with `background`; nothing else;
// - otherwise the picture is fitted (FitPicture with the client's width and
//   height, placed at the client's top-left corner), the two bands are filled
//   with `background`, the context's stretch mode is set to COLORONCOLOR and
//   left so, and the whole picture is StretchDraw-n into the fitted rectangle.
// GetHandle may move an in-memory picture into a section; the pixels stay the same.
void PaintPreview(platform::HDC dc, const platform::RECT& client, picture::TRasterBitmap& picture,
                  platform::HBRUSH background);
// The same with a solid brush of `background` (a system colour when its top
// bit is set, through platform::ResolveColor) made for this call.
void PaintPreview(platform::HDC dc, const platform::RECT& client, picture::TRasterBitmap& picture,
                  platform::COLORREF background);

} // namespace icon
