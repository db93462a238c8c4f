/*
 * Scales streamed rows by nearest pixel into a buffer of the output's size. The constructor fixes
 * each output column's source column once. Each added row is then copied into every output row
 * that picks it: AddRow copies whole RGBA pixels, and AddOpaqueRow reorders channels and sets
 * alpha. Rows must come in ascending order, because nextRow_ only moves forward.
 */
#include "convert/nearest_rows.h"

#include "platform/nearest_sample.h"

#include <cstring>

namespace convert {

NearestRows::NearestRows(std::int32_t sourceWidth, std::int32_t sourceHeight, std::int32_t width,
                         std::int32_t height)
    : sourceHeight_(sourceHeight)
{
    columns_.reserve(static_cast<std::size_t>(width));
    for (std::int32_t x = 0; x < width; ++x) {
        // Working the columns out once makes each row's copy a lookup per pixel.
        columns_.push_back(static_cast<std::int32_t>(platform::NearestSourceIndex(x, sourceWidth, width)));
    }
    image_.width = width;
    image_.height = height;
    // Zeroed, so an output row whose source row is never added stays transparent black.
    image_.pixels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4, 0);
}

template <typename Fill>
void NearestRows::ForRowsOf(std::int32_t y, Fill fill)
{
    // The source row picked grows with the output row, so the rows that take
    // `y` are the next ones in turn.
    while (nextRow_ < image_.height &&
           platform::NearestSourceIndex(nextRow_, sourceHeight_, image_.height) == y) {
        fill(image_.Pixel(0, nextRow_));
        ++nextRow_;
    }
}

void NearestRows::AddRow(std::int32_t y, const std::uint8_t* rgba)
{
    ForRowsOf(y, [&](std::uint8_t* out) {
        for (const std::int32_t column : columns_) {
            std::memcpy(out, rgba + 4 * static_cast<std::size_t>(column), 4);
            out += 4;
        }
    });
}

void NearestRows::AddOpaqueRow(std::int32_t y, const std::uint8_t* rgb, int bytesPerPixel, bool bgr)
{
    // With bgr the pixel's first byte is blue, so the red and blue offsets swap; green is always
    // byte 1, and bytes past the third are ignored.
    const int red = bgr ? 2 : 0, blue = bgr ? 0 : 2;
    ForRowsOf(y, [&](std::uint8_t* out) {
        for (const std::int32_t column : columns_) {
            const std::uint8_t* p = rgb + static_cast<std::size_t>(bytesPerPixel) * static_cast<std::size_t>(column);
            out[0] = p[red];
            out[1] = p[1];
            out[2] = p[blue];
            out[3] = 255;
            out += 4;
        }
    });
}

} // namespace convert
