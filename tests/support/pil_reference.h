#pragma once
// Runs Python's PIL (Debian's, at /usr/bin/python3) on a picture file as an
// independent decoder that tests compare our reading with.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace qvtest {

struct PilPicture {
    enum class Status {
        Decoded,     // width, height and rgb hold the picture
        Refused,     // PIL could not read the file; message says why
        Unavailable, // no usable PIL on this machine; message says why
        Broken,      // the helper itself misbehaved; message says how
    };
    Status status = Status::Unavailable;
    std::string message;
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb; // R, G, B per pixel, rows top to bottom

    // 0x00BBGGRR, the layout of GetPixel.
    std::uint32_t ColorAt(int x, int y) const;
};

// PIL's Image.open(file).convert("RGB").
PilPicture DecodeWithPil(const std::filesystem::path& file);

} // namespace qvtest
