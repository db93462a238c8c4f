#pragma once
// The pictures the benchmarks make for themselves, the same in every benchmark.

#include <filesystem>

namespace bench {

// A photo-like picture at `quality`: smooth gradients and waves in every
// channel, with noise on top, so that the entropy-coded data is as dense as a
// camera's and no block is flat.
void WritePhotoJpeg(const std::filesystem::path& path, int width, int height, int quality);

// A 24-bit bottom-up BMP of gradients.
void WriteBmp(const std::filesystem::path& path, int width, int height);

} // namespace bench
