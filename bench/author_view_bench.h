#pragma once
// What seeing a photo as its author saw it costs: a camera's 24-megapixel
// JPEG turned by its EXIF orientation, and converted through its embedded
// colour profile, against the same photo without either.

#include <filesystem>

namespace bench {

// Times `converter` on the 6000 x 4000 photo to 48 pixels with orientation 1
// and 6, in the window's way (the default) and the own way (-b none), and
// with an Adobe RGB profile against --no-color-management, the programs
// taking turns. False when a target is missed: orientation 6 at most 1.1 x
// orientation 1, and the profile at most 1.1 x no colour management (best
// times). Without the Adobe RGB profile (package colord-data) the profile is
// not timed, and says so.
bool TimeAuthorView(const std::filesystem::path& converter, const std::filesystem::path& folder);

} // namespace bench
