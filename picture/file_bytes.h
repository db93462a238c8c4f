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

Expected<std::vector<std::uint8_t>> ReadFileBytes(const std::string& path);

} // namespace picture
