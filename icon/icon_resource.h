#pragma once
// Icons from the program's built-in resources.

#include "platform/gdi_types.h"

#include <string_view>

namespace icon {

// A new icon read with our ICO reader from the icon resource `name` (ASCII
// case ignored), owned by the caller (DestroyIcon); every call makes another.
// 0 when there is no such resource or it cannot be read.
platform::HICON LoadIconResource(std::string_view name);

} // namespace icon
