#pragma once
// The converter's WebP figure: a 4000 x 3000 lossy WebP made into a 48-pixel
// icon, against libwebp's own scaled decode to the same working size.

#include <filesystem>

namespace bench {

// Makes the WebP in `folder` with cwebp from the photo-like picture the other
// benchmarks use, and times `converter` on it beside dwebp, the programs
// taking turns. Prints best and median times and peak memory; false when the
// target is missed: the converter's best at most 1.2 x that of dwebp decoding
// to 144 x 108 (3 x the fitted 48 x 36, the size the converter decodes to),
// at most 16 MiB peak. Without cwebp or dwebp it says so, and nothing is missed.
bool TimeWebp(const std::filesystem::path& converter, const std::filesystem::path& folder);

} // namespace bench
