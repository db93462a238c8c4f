#pragma once
// PNG files built byte by byte for tests: 8-bit RGBA pictures stored without
// compression (deflate "stored" blocks), and the chunk surgery that makes
// broken ones. No PNG library is involved, so the reader under test is
// checked against bytes it did not write itself.

#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

using PngBytes = std::vector<std::uint8_t>;

// A width x height RGBA picture (rgba: 4 bytes per pixel, rows top first).
PngBytes MakePng(std::uint32_t width, std::uint32_t height, const std::vector<std::uint8_t>& rgba);

// One chunk with its length and CRC.
PngBytes PngChunk(const std::string& type, const std::vector<std::uint8_t>& body);

// `png` with `chunk` inserted right after the IHDR chunk.
PngBytes WithChunkAfterHeader(const PngBytes& png, const PngBytes& chunk);

// `png` whose IHDR says width x height (with a correct CRC).
PngBytes WithHeaderSize(const PngBytes& png, std::uint32_t width, std::uint32_t height);

// An icon file of one image (PNG or classic bytes) whose directory entry gives
// `widthByte` as width and height (0 for 256) and 32 bits per pixel.
PngBytes IconOfOneImage(std::uint8_t widthByte, const PngBytes& image);

// Offset of the IHDR chunk's CRC.
inline constexpr std::size_t kPngHeaderCrcAt = 29;

} // namespace testsupport
