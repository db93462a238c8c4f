#pragma once
// A whole picture file in memory, for the readers that work on bytes.

#include "picture/read_step.h"

#include <cstdint>
#include <string>
#include <vector>

namespace picture {

// Files larger than this are refused before anything is read: no picture we
// read (at most 2^27 pixels, compressed) needs more.
inline constexpr std::int64_t kMaxPictureFileBytes = std::int64_t{1} << 30;

// Why a file of `size` bytes is not read: larger than kMaxPictureFileBytes.
Outcome FileSizeProblem(std::int64_t size);

Expected<std::vector<std::uint8_t>> ReadFileBytes(const std::string& path);

// `read` (a reader of bytes) over the whole file at `path`.
template <typename Reader>
auto ReadFileWith(const std::string& path, Reader read) -> decltype(read(std::vector<std::uint8_t>{}))
{
    Expected<std::vector<std::uint8_t>> bytes = ReadFileBytes(path);
    if (!bytes) {
        return Failure{bytes.Diagnostic()};
    }
    return read(*bytes);
}

} // namespace picture
