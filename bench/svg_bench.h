#pragma once
// The converter's SVG figures: a logo drawn at four sizes against
// rsvg-convert drawing its largest size alone, and what starting costs for a
// tiny JPEG, PNG and SVG (only an SVG loads the module that links librsvg).

#include <filesystem>

namespace bench {

// Writes its inputs into `folder` and times `converter` on them, each run a
// fresh process, the programs compared taking turns. Prints medians, best
// times and peak memory; false when the logo's target is missed: the four
// sizes in one icon at most 1.5 x rsvg-convert's 256 pixels alone (medians).
// Without rsvg-convert it says so, and nothing is missed.
bool TimeSvg(const std::filesystem::path& converter, const std::filesystem::path& folder);

} // namespace bench
