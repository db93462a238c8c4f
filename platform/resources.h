#pragma once
// Resources built into the program (resources/), looked up by name without
// regard to ASCII case: "VORO", the window icon as an .ico file, and "STR1",
// the size list.

#include <cstdint>
#include <span>
#include <string_view>

namespace platform {

// The bytes of the resource `name`; empty, with the last error ENOENT, when there is none.
std::span<const std::uint8_t> FindResource(std::string_view name);

} // namespace platform
