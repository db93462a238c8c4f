#pragma once
// The table of resources built into the program, generated from resources/.

#include <cstdint>
#include <span>
#include <string_view>

namespace platform {

struct TResourceEntry {
    std::string_view Name;
    // The resource's bytes; one NUL byte follows them in memory.
    std::span<const std::uint8_t> Bytes;
};

extern const std::span<const TResourceEntry> kResourceTable;

} // namespace platform
