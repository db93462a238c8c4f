#pragma once
// Names of the bitmap model's values as the converter prints them.

#include "picture/raster_bitmap.h"

#include <string_view>

namespace cli {

// The enumerator's own name ("rf24Bit"); "unknown" for a value outside the enum.
std::string_view RasterFormatName(picture::TRasterFormat format);

} // namespace cli
