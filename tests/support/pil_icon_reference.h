#pragma once
// Runs Python's PIL (Debian's, at /usr/bin/python3) on one image of an icon
// file, as an independent decoder that tests compare our reading with.

#include "tests/support/pil_reference.h"

#include <cstdint>
#include <filesystem>

namespace qvtest {

using PilIconImage = PilImage; // R, G, B, A per pixel

// The image of `file` whose directory entry has the image offset `imageOffset`,
// as PIL's IcoFile decodes it, in RGBA with the AND mask or the alpha bytes as A.
PilIconImage DecodeIconImageWithPil(const std::filesystem::path& file, std::uint32_t imageOffset);

} // namespace qvtest
