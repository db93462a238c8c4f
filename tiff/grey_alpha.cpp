/*
 * Recovers the alpha of 16-bit grey pages with an alpha sample, which libtiff's RGBA conversion
 * makes opaque. DropsAlpha picks out such pages. ReadSixteenBitAlpha runs after the raster is
 * filled and reads the raw samples again, strip by strip or tile by tile. It overwrites only each
 * pixel's fourth byte. With contiguous planes the alpha is every second sample starting at index
 * 1; with separate planes it is the whole of plane 1.
 */
#include "tiff/grey_alpha.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace tiffmodule {

bool DropsAlpha(const TIFFRGBAImage& image)
{
    return (image.photometric == PHOTOMETRIC_MINISBLACK || image.photometric == PHOTOMETRIC_MINISWHITE) &&
           image.bitspersample == 16 && image.samplesperpixel == 2 && image.alpha != 0;
}

namespace {

// The alpha of `count` pixels from 16-bit samples (libtiff has already put
// them in this machine's byte order), `stride` samples apart.
void PutAlpha(const std::uint16_t* samples, std::size_t stride, std::size_t count, unsigned char* rgba)
{
    for (std::size_t i = 0; i < count; ++i) {
        // Truncates to the high byte, so 0xFF80 gives 0xFF.
        rgba[i * 4 + 3] = static_cast<unsigned char>(samples[i * stride] >> 8);
    }
}

bool ReadStrips(TIFF* file, int width, int height, bool separate, unsigned char* rgba)
{
    std::uint32_t rowsPerStrip = 0;
    // An absent tag yields libtiff's default, which can exceed the height; the min below clamps
    // it.
    TIFFGetFieldDefaulted(file, TIFFTAG_ROWSPERSTRIP, &rowsPerStrip);
    const tmsize_t stripSize = TIFFStripSize(file);
    const std::size_t stride = separate ? 1 : 2;
    const auto rows = std::min(rowsPerStrip, static_cast<std::uint32_t>(height));
    if (rows == 0 || stripSize <= 0 ||
        static_cast<std::uint64_t>(width) * rows * stride * 2 > static_cast<std::uint64_t>(stripSize)) {
        return false;
    }
    // Halving and adding one rounds up, so an odd byte size still fits.
    std::vector<std::uint16_t> strip(static_cast<std::size_t>(stripSize) / 2 + 1);
    // Strips are numbered consecutively within a plane, so with separate planes this is plane 1's
    // first strip and each loop step moves to the next one.
    std::uint32_t index = TIFFComputeStrip(file, 0, separate ? 1 : 0);
    for (std::uint32_t top = 0; top < static_cast<std::uint32_t>(height); top += rows, ++index) {
        if (TIFFReadEncodedStrip(file, index, strip.data(), stripSize) < 0) {
            return false;
        }
        // The last strip may be short: height 100 with 8 rows per strip leaves 4 rows at top 96.
        const std::uint32_t stripRows = std::min(rows, static_cast<std::uint32_t>(height) - top);
        for (std::uint32_t y = 0; y < stripRows; ++y) {
            const std::uint16_t* samples =
                strip.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width) * stride;
            unsigned char* target = rgba + (static_cast<std::size_t>(top) + y) * static_cast<std::size_t>(width) * 4;
            // In contiguous data the offset of 1 skips the grey sample.
            PutAlpha(separate ? samples : samples + 1, stride, static_cast<std::size_t>(width), target);
        }
    }
    return true;
}

bool ReadTiles(TIFF* file, int width, int height, bool separate, unsigned char* rgba)
{
    std::uint32_t tileWidth = 0;
    std::uint32_t tileHeight = 0;
    TIFFGetField(file, TIFFTAG_TILEWIDTH, &tileWidth);
    TIFFGetField(file, TIFFTAG_TILELENGTH, &tileHeight);
    const tmsize_t tileSize = TIFFTileSize(file);
    if (tileWidth == 0 || tileHeight == 0 || tileSize <= 0) {
        return false;
    }
    const std::size_t stride = separate ? 1 : 2;
    // This is the same fit check as for strips, over a whole tile.
    if (static_cast<std::uint64_t>(tileWidth) * tileHeight * stride * 2 > static_cast<std::uint64_t>(tileSize)) {
        return false;
    }
    std::vector<std::uint16_t> tile(static_cast<std::size_t>(tileSize) / 2 + 1);
    const std::uint16_t plane = separate ? 1 : 0;
    for (std::uint32_t top = 0; top < static_cast<std::uint32_t>(height); top += tileHeight) {
        for (std::uint32_t left = 0; left < static_cast<std::uint32_t>(width); left += tileWidth) {
            if (TIFFReadTile(file, tile.data(), left, top, 0, plane) < 0) {
                return false;
            }
            // Edge tiles are copied only up to the image's edge: width 100 with 64-wide tiles
            // gives 36 columns at left 64.
            const std::uint32_t columns = std::min(tileWidth, static_cast<std::uint32_t>(width) - left);
            const std::uint32_t rows = std::min(tileHeight, static_cast<std::uint32_t>(height) - top);
            for (std::uint32_t y = 0; y < rows; ++y) {
                // Rows step by the full tile width, because each tile is stored at full size even
                // when only part of it is copied.
                const std::uint16_t* samples = tile.data() + static_cast<std::size_t>(y) * tileWidth * stride;
                unsigned char* target =
                    rgba + ((static_cast<std::size_t>(top) + y) * static_cast<std::size_t>(width) + left) * 4;
                PutAlpha(separate ? samples : samples + 1, stride, columns, target);
            }
        }
    }
    return true;
}

} // namespace

bool ReadSixteenBitAlpha(TIFF* file, int width, int height, unsigned char* rgba)
{
    std::uint16_t planar = PLANARCONFIG_CONTIG;
    // A page without the tag is read as contiguous.
    TIFFGetFieldDefaulted(file, TIFFTAG_PLANARCONFIG, &planar);
    const bool separate = planar == PLANARCONFIG_SEPARATE;
    return TIFFIsTiled(file) ? ReadTiles(file, width, height, separate, rgba)
                             : ReadStrips(file, width, height, separate, rgba);
}

} // namespace tiffmodule
