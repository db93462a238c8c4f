#pragma once
// RGBA pictures that reference scripts write as PAM files (Pillow's view of a
// picture, dwebp -pam), read back by tests to compare with an icon.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <vector>

namespace qvtest {

// 8-bit RGBA pixels, rows top first; empty when it could not be had.
struct Rgba {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;
    const std::uint8_t* At(int x, int y) const { return pixels.data() + (std::size_t(y) * width + x) * 4; }
    bool Empty() const { return pixels.empty(); }
};

// The PAM file of RGB_ALPHA tuples (depth 4, 8 bits) at `path`; empty when
// it cannot be read or is not one.
Rgba ReadPam(const std::filesystem::path& path);

} // namespace qvtest
