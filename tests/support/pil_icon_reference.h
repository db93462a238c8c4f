#pragma once
// Runs Python's PIL (Debian's, at /usr/bin/python3) on one image of an icon
// file, as an independent decoder that tests compare our reading with.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace qvtest {

struct PilIconImage {
    enum class Status {
        Decoded,     // width, height and rgba hold the image
        Refused,     // PIL could not read it; message says why
        Unavailable, // no usable PIL on this machine; message says why
        Broken,      // the helper itself misbehaved; message says how
    };
    Status status = Status::Unavailable;
    std::string message;
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba; // R, G, B, A per pixel, rows top to bottom

    // 0x00BBGGRR, the layout of GetPixel.
    std::uint32_t ColorAt(int x, int y) const;
    std::uint8_t AlphaAt(int x, int y) const;
};

// The image of `file` whose directory entry has the image offset `imageOffset`,
// as PIL's IcoFile decodes it, in RGBA with the AND mask or the alpha bytes as A.
PilIconImage DecodeIconImageWithPil(const std::filesystem::path& file, std::uint32_t imageOffset);

} // namespace qvtest
