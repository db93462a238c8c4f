#pragma once
// An SVG logo made as application icons usually are, for timing how SVG
// documents are drawn.

#include <filesystem>

namespace bench {

// Writes a 256 x 256 logo of 37 paths: a rounded square under a linear
// gradient and a radial highlight, 24 petals of cubic curves (each under one of
// four gradients, half-transparent) clipped to a circle, rings, a star, a wave
// and dots, stroked and filled. Returns how many paths it holds.
int WriteSvgLogo(const std::filesystem::path& path);

} // namespace bench
