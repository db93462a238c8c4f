/*
 * Maps the eight EXIF orientation values to how a picture's stored rows sit in the upright
 * picture. TurnedSizeOf gives the upright size. TurnRow says where each stored row starts upright
 * and which way its pixels run; StoredPointOf goes back from an upright point to its stored pixel.
 * Turned uses TurnRow to copy an RGBA image upright, and ExifOrientation pulls the value out of a
 * TIFF block.
 */
#include "picture/orientation.h"

#include "picture/rgba/rgba_image.h"

#include <algorithm>
#include <cstring>

namespace picture {

// Any value outside 1 to 8, zero included, falls back to AsStored, so the enum is only ever given
// a value it names.
Orientation OrientationFromTag(unsigned value)
{
    return value >= 1 && value <= 8 ? static_cast<Orientation>(value) : Orientation::AsStored;
}

TurnedSize TurnedSizeOf(Orientation orientation, std::int32_t width, std::int32_t height)
{
    return SwapsSides(orientation) ? TurnedSize{height, width} : TurnedSize{width, height};
}

// The width and height are the stored picture's. Example: TurnedRight, stored 4 wide and 3 high,
// so bottom is 2 and the upright picture is 3 wide. Stored row 0 starts at upright (2, 0) and runs
// down (dx 0, dy 1), so its pixel x lands at (2, x), in the rightmost column.
TurnedRow TurnRow(Orientation orientation, std::int32_t width, std::int32_t height, std::int32_t y)
{
    const std::int32_t right = width - 1;
    const std::int32_t bottom = height - 1;
    switch (orientation) {
    case Orientation::AsStored: break;
    case Orientation::Mirrored: return {right, y, -1, 0};
    case Orientation::UpsideDown: return {right, bottom - y, -1, 0};
    case Orientation::Flipped: return {0, bottom - y, 1, 0};
    case Orientation::Transposed: return {y, 0, 0, 1};
    case Orientation::TurnedRight: return {bottom - y, 0, 0, 1};
    case Orientation::Transversed: return {bottom - y, right, 0, -1};
    case Orientation::TurnedLeft: return {y, right, 0, -1};
    }
    // AsStored leaves the switch here, as does any value it does not name: row y stays row y, read
    // left to right.
    return {0, y, 1, 0};
}

// The inverse of TurnRow, with the same stored width and height. For TurnedRight, upright (x, y)
// comes from stored (y, bottom - x), which undoes TurnRow's (bottom - y, x).
StoredPoint StoredPointOf(Orientation orientation, std::int32_t width, std::int32_t height, std::int32_t x,
                          std::int32_t y)
{
    const std::int32_t right = width - 1;
    const std::int32_t bottom = height - 1;
    switch (orientation) {
    case Orientation::AsStored: break;
    case Orientation::Mirrored: return {right - x, y};
    case Orientation::UpsideDown: return {right - x, bottom - y};
    case Orientation::Flipped: return {x, bottom - y};
    case Orientation::Transposed: return {y, x};
    case Orientation::TurnedRight: return {y, bottom - x};
    case Orientation::Transversed: return {right - y, bottom - x};
    case Orientation::TurnedLeft: return {right - y, x};
    }
    return {x, y};
}

RgbaImage Turned(RgbaImage stored, Orientation orientation)
{
    // The image is taken by value, so this returns it unchanged without copying the pixels again.
    if (orientation == Orientation::AsStored || stored.IsEmpty()) {
        return stored;
    }
    const TurnedSize size = TurnedSizeOf(orientation, stored.width, stored.height);
    RgbaImage upright;
    upright.width = size.width;
    upright.height = size.height;
    upright.cutShort = std::move(stored.cutShort);
    upright.facts = std::move(stored.facts);
    // The orientation is now applied, so it is reset; otherwise a later caller could turn the
    // picture a second time.
    upright.facts.orientation = Orientation::AsStored;
    upright.pixels.resize(stored.pixels.size());
    const std::ptrdiff_t stride = std::ptrdiff_t{4} * upright.width;
    // A quarter turn makes stored rows upright columns: taken in tiles of
    // kTile x kTile pixels, the columns written stay in the cache (one at a
    // time, every pixel would land on a row of its own).
    constexpr std::int32_t kTile = 64;
    // Without a quarter turn the tile spans the whole stored width, so each band of 64 stored rows
    // is copied one full row at a time.
    const std::int32_t tile = SwapsSides(orientation) ? kTile : stored.width;
    for (std::int32_t top = 0; top < stored.height; top += kTile) {
        const std::int32_t bottom = std::min(top + kTile, stored.height);
        for (std::int32_t left = 0; left < stored.width; left += tile) {
            const std::int32_t right = std::min(left + tile, stored.width);
            for (std::int32_t y = top; y < bottom; ++y) {
                const TurnedRow row = TurnRow(orientation, stored.width, stored.height, y);
                // Bytes between the upright places of neighbouring stored pixels. For TurnedRight,
                // dx is 0 and dy is 1, so the step is one upright row (stride).
                const std::ptrdiff_t step = std::ptrdiff_t{4} * row.dx + stride * row.dy;
                // Starts at the upright place of stored pixel `left`, which lies `left` steps
                // along the row's path from its first pixel.
                std::uint8_t* out = upright.Pixel(row.x, row.y) + step * left;
                const std::uint8_t* in = stored.Pixel(left, y);
                for (std::int32_t x = left; x < right; ++x, in += 4, out += step) {
                    std::memcpy(out, in, 4);
                }
            }
        }
    }
    return upright;
}

namespace {

constexpr std::uint16_t kOrientationTag = 0x0112;
constexpr std::uint16_t kShortType = 3;

class TiffBytes {
public:
    TiffBytes(std::span<const std::uint8_t> bytes, bool bigEndian) : bytes_(bytes), bigEndian_(bigEndian) {}

    // Checks at against the size before subtracting, so an offset past the end cannot wrap the
    // remaining count.
    bool Has(std::size_t at, std::size_t count) const { return at <= bytes_.size() && count <= bytes_.size() - at; }
    std::uint16_t U16(std::size_t at) const
    {
        const unsigned a = bytes_[at];
        const unsigned b = bytes_[at + 1];
        return static_cast<std::uint16_t>(bigEndian_ ? a << 8 | b : b << 8 | a);
    }
    std::uint32_t U32(std::size_t at) const
    {
        const std::uint32_t high = U16(at);
        const std::uint32_t low = U16(at + 2);
        // Each half is already put in byte order by U16, so only the two halves are ordered here.
        return bigEndian_ ? high << 16 | low : low << 16 | high;
    }

private:
    std::span<const std::uint8_t> bytes_;
    bool bigEndian_;
};

} // namespace

Orientation ExifOrientation(std::span<const std::uint8_t> exif)
{
    static constexpr std::uint8_t kExifPrefix[] = {'E', 'x', 'i', 'f', 0, 0};
    // The block is accepted with or without the "Exif" prefix; offsets inside it count from the
    // byte-order mark that follows.
    if (exif.size() >= sizeof kExifPrefix && std::equal(std::begin(kExifPrefix), std::end(kExifPrefix), exif.begin())) {
        exif = exif.subspan(sizeof kExifPrefix);
    }
    if (exif.size() < 8) {
        return Orientation::AsStored;
    }
    // Needs "II" or "MM", then 42, then the offset of the first directory; anything else means
    // AsStored.
    const bool little = exif[0] == 'I' && exif[1] == 'I';
    const bool big = exif[0] == 'M' && exif[1] == 'M';
    if (!little && !big) {
        return Orientation::AsStored;
    }
    const TiffBytes tiff(exif, big);
    if (tiff.U16(2) != 42) {
        return Orientation::AsStored;
    }
    const std::size_t directory = tiff.U32(4);
    if (!tiff.Has(directory, 2)) {
        return Orientation::AsStored;
    }
    const std::size_t entries = tiff.U16(directory);
    for (std::size_t i = 0; i < entries; ++i) {
        // Each directory entry is 12 bytes: tag, type, count and value. An entry that runs past
        // the end stops the search.
        const std::size_t entry = directory + 2 + 12 * i;
        if (!tiff.Has(entry, 12)) {
            break;
        }
        if (tiff.U16(entry) == kOrientationTag) {
            // One SHORT, stored in the first two bytes of the value field.
            return tiff.U16(entry + 2) == kShortType && tiff.U32(entry + 4) >= 1
                       ? OrientationFromTag(tiff.U16(entry + 8))
                       : Orientation::AsStored;
        }
    }
    return Orientation::AsStored;
}

} // namespace picture
