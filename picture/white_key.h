#pragma once
// The white that the window and the converter share: the preview paints
// pictures on it, the ICO loader draws icons over it, and the icon maker makes
// every pixel of it transparent.

#include "platform/gdi_types.h"

namespace picture {

inline constexpr platform::COLORREF kWhiteKey = 0xFFFFFF;

} // namespace picture
