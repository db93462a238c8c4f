#pragma once
// The converter's TIFF figures: a 24-megapixel RGB TIFF made into a 48-pixel
// icon, beside ImageMagick and Pillow doing the same.

#include <filesystem>

namespace bench {

// The programs compared with, where installed.
struct TiffComparers {
    bool magick = false; // /usr/bin/convert
    bool pil = false;    // /usr/bin/python3 with PIL
};

// Makes a 6000 x 4000 8-bit RGB TIFF, LZW-compressed with horizontal
// differencing (ImageMagick's way), in `folder` with ImageMagick from the
// photo-like picture the other benchmarks use, and times `converter` on it
// beside the programs in `comparers`, taking turns. Prints times and peak
// memory; there is no target (libtiff's RGBA interface decodes the whole
// picture, as the other programs do). Without ImageMagick, which makes the
// TIFF, it says so and times nothing.
void TimeTiff(const std::filesystem::path& converter, const std::filesystem::path& folder,
              const TiffComparers& comparers);

} // namespace bench
