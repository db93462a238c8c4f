#pragma once
// The pictures the benchmarks make for themselves, the same in every benchmark.

#include <cstdint>
#include <filesystem>
#include <vector>

namespace bench {

// What a camera writes beside the picture: an EXIF orientation (APP1; none
// when 0) and an ICC profile (APP2; none when empty).
struct CameraMarkers {
    int orientation = 0;
    std::vector<std::uint8_t> iccProfile;
};

// A photo-like picture at `quality`: smooth gradients and waves in every
// channel, with noise on top, so that the entropy-coded data is as dense as a
// camera's and no block is flat.
void WritePhotoJpeg(const std::filesystem::path& path, int width, int height, int quality,
                    const CameraMarkers& markers = {});

// The same photo-like picture as RGBA, with an alpha shape (an ellipse with
// a soft edge, transparent around it, and a half-transparent band), written
// one row at a time as an 8-bit RGBA PNG at zlib level 6, so that the
// benchmark's own memory stays small.
void WritePhotoPng(const std::filesystem::path& path, int width, int height);

// The same photo-like picture as a binary PPM (8-bit RGB), written one row at
// a time: the source the format's own tools (cwebp, ImageMagick) encode from.
void WritePhotoPpm(const std::filesystem::path& path, int width, int height);

// A 24-bit bottom-up BMP of gradients.
void WriteBmp(const std::filesystem::path& path, int width, int height);

} // namespace bench
