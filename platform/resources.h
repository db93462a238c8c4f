#pragma once
// Resources built into the program, looked up by name without regard to ASCII case.

#include "platform/gdi_types.h"

#include <string_view>

namespace platform {

// A new icon made from the icon resource `name`, owned by the caller
// (DestroyIcon); every call makes another. 0 when there is no such resource.
// "VORO" is the program's own 16 x 16 two-colour icon.
HICON LoadIconResource(std::string_view name);

} // namespace platform
