#pragma once
// Runs Python's PIL (Debian's, at /usr/bin/python3) on a picture file as an
// independent decoder that tests compare our reading with.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace qvtest {

// Pixels a PIL helper script printed: "W H", then one line of hex bytes per row.
struct PilImage {
    enum class Status {
        Decoded,     // width, height and pixels hold the picture
        Refused,     // PIL could not read the file; message says why
        Unavailable, // no usable PIL on this machine; message says why
        Broken,      // the helper itself misbehaved; message says how
    };
    Status status = Status::Unavailable;
    std::string message;
    int width = 0;
    int height = 0;
    int channels = 3;                 // 3: R, G, B; 4: R, G, B, A
    std::vector<std::uint8_t> pixels; // `channels` bytes per pixel, rows top to bottom

    // 0x00BBGGRR, the layout of GetPixel.
    std::uint32_t ColorAt(int x, int y) const;
    // 255 where there is no alpha channel.
    std::uint8_t AlphaAt(int x, int y) const;
};

using PilPicture = PilImage;

// Runs `script` (under tests/support) with `arguments` and reads rows of
// `channels` bytes per pixel from what it prints. The script exits 2 when PIL
// refuses the file and 3 when PIL is unusable, with the reason as its output.
PilImage RunPilScript(const std::string& script, const std::vector<std::string>& arguments, int channels);

// PIL's Image.open(file).convert("RGB").
PilPicture DecodeWithPil(const std::filesystem::path& file);

} // namespace qvtest
