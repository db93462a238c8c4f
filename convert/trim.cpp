/*
 * Finds the box of the pixels that are not border and cuts a picture down to it. BorderTest
 * decides once per picture what a border pixel is: alpha 0 when the picture has transparency,
 * otherwise near the top-left pixel's colour. TrimmedBounds scans whole rows inward from the top
 * and bottom, then narrows the columns row by row. Crop shrinks the picture in place, Trim chains
 * TrimmedBounds and Crop, and Trimmed copies the kept pixels into a new picture.
 */
#include "convert/trim.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace convert {

namespace {

using picture::RgbaImage;

// Tells border pixels from the rest, by the picture's kind of border.
class BorderTest {
public:
    // The kind of test is chosen once for the whole picture. The corner's alpha is copied but
    // never compared.
    explicit BorderTest(const RgbaImage& picture)
        : transparent_(picture.HasTransparency())
    {
        std::memcpy(corner_, picture.Pixel(0, 0), 4);
    }

    bool operator()(const std::uint8_t* pixel) const
    {
        if (transparent_) {
            return pixel[3] == 0;
        }
        // With a corner of (250,250,250), the pixel (243,255,250) is border: the differences 7, 5
        // and 0 are all at most 8. The pixel (241,250,250) is not border.
        return Near(pixel[0], corner_[0]) && Near(pixel[1], corner_[1]) && Near(pixel[2], corner_[2]);
    }

private:
    static bool Near(int a, int b) { return std::abs(a - b) <= kTrimColourTolerance; }

    bool transparent_;
    std::uint8_t corner_[4]{};
};

bool RowIsBorder(const RgbaImage& picture, std::int32_t y, const BorderTest& isBorder)
{
    for (std::int32_t x = 0; x < picture.width; ++x) {
        if (!isBorder(picture.Pixel(x, y))) {
            return false;
        }
    }
    return true;
}

} // namespace

platform::RECT TrimmedBounds(const RgbaImage& picture)
{
    const platform::RECT whole{0, 0, picture.width, picture.height};
    if (picture.IsEmpty()) {
        return whole;
    }
    const BorderTest isBorder(picture);
    std::int32_t top = 0;
    while (top < picture.height && RowIsBorder(picture, top, isBorder)) {
        ++top;
    }
    if (top == picture.height) {
        return whole; // all border: left as it is
    }
    std::int32_t bottom = picture.height;
    // This needs no lower bound: row `top` is known not to be border, so the scan stops at top + 1
    // at the latest.
    while (RowIsBorder(picture, bottom - 1, isBorder)) {
        --bottom;
    }
    // Each row only needs looking at up to the columns already known to be kept.
    std::int32_t left = picture.width;
    std::int32_t right = 0;
    for (std::int32_t y = top; y < bottom; ++y) {
        // The left edge starts at width and the right edge at 0. The first row inside holds a
        // non-border pixel, so at the end left < right.
        for (std::int32_t x = 0; x < left; ++x) {
            if (!isBorder(picture.Pixel(x, y))) {
                left = x;
                break;
            }
        }
        // For example, with width 10, if row `top` has its last non-border pixel at x 6, right
        // becomes 7. Later rows then look only at x 9 down to 7.
        for (std::int32_t x = picture.width - 1; x >= right; --x) {
            if (!isBorder(picture.Pixel(x, y))) {
                right = x + 1;
                break;
            }
        }
    }
    return {left, top, right, bottom};
}

void Crop(RgbaImage& picture, const platform::RECT& bounds)
{
    const std::int32_t width = bounds.right - bounds.left;
    const std::int32_t height = bounds.bottom - bounds.top;
    // Bounds of the full size that lie inside the picture can only be the whole picture, so
    // nothing moves.
    if (width == picture.width && height == picture.height) {
        return;
    }
    const std::size_t rowBytes = static_cast<std::size_t>(width) * 4;
    for (std::int32_t y = 0; y < height; ++y) {
        // Row y of the crop never lies after its source, so moving rows in order overwrites nothing still needed.
        std::memmove(picture.pixels.data() + static_cast<std::size_t>(y) * rowBytes,
                     picture.Pixel(bounds.left, bounds.top + y), rowBytes);
    }
    picture.width = width;
    picture.height = height;
    // The size shrinks only after every row has moved, so the rows being read are never cut off.
    picture.pixels.resize(rowBytes * static_cast<std::size_t>(height));
}

void Trim(RgbaImage& picture)
{
    Crop(picture, TrimmedBounds(picture));
}

RgbaImage Trimmed(const RgbaImage& picture)
{
    if (picture.IsEmpty()) {
        // An empty picture comes back as an empty copy.
        return picture;
    }
    const platform::RECT bounds = TrimmedBounds(picture);
    RgbaImage kept;
    kept.width = bounds.right - bounds.left;
    kept.height = bounds.bottom - bounds.top;
    const std::size_t rowBytes = static_cast<std::size_t>(kept.width) * 4;
    kept.pixels.resize(rowBytes * static_cast<std::size_t>(kept.height));
    for (std::int32_t y = 0; y < kept.height; ++y) {
        std::memcpy(kept.Pixel(0, y), picture.Pixel(bounds.left, bounds.top + y), rowBytes);
    }
    return kept;
}

} // namespace convert
