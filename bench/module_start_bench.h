#pragma once
// The converter starts without the WebP, GIF and TIFF libraries: none is among
// its dynamic dependencies, and a JPEG or PNG loads neither a picture module
// nor any of them. What loading them at every start would have cost is timed
// by preloading them.

#include <filesystem>

namespace bench {

// Writes tiny pictures into `folder` (a JPEG and a PNG, and a WebP, GIF and
// TIFF where cwebp and ImageMagick can make them, each of which must load its
// own module and library: proof that the check sees a loaded library) and
// checks `converter` with ldd and the dynamic loader's own list of the files
// it loads (LD_DEBUG=files). Then times many starts on the tiny JPEG and PNG
// with and without LD_PRELOAD of the libraries and prints the difference.
// False when a check fails.
bool CheckModuleStart(const std::filesystem::path& converter, const std::filesystem::path& folder);

} // namespace bench
