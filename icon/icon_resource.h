#pragma once
// Icons from the program's built-in resources.

#include "platform/gdi_scope.h"

#include <string_view>

namespace icon {

// A new icon read with our ICO reader from the icon resource `name` (ASCII
// case ignored), owned by the value returned; every call makes another.
// No icon when there is no such resource or it cannot be read.
platform::UniqueIcon LoadIconResource(std::string_view name);

} // namespace icon
