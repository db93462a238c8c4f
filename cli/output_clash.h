#pragma once
// Pictures of one run whose icons would be the same file: "a.bmp a.jpg" side by
// side or into one -d folder, or one picture given twice. Converting both would
// let the later icon silently replace the earlier one, so the run refuses the
// later picture before anything is converted.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace cli {

// For each entry of `icons` (the icon paths of a run's pictures, in their
// order), the index of the first earlier entry that names the same file, or
// nothing. Paths are compared absolute, with the links among their existing
// folders resolved and "." and ".." worked out, so "x/a.ico", "./x/a.ico",
// "x/../x/a.ico" and "link-to-x/a.ico" are one file; so are a symbolic link
// and the file it names, whether that exists yet or not.
std::vector<std::optional<std::size_t>> EarlierSameIcon(const std::vector<std::string>& icons);

} // namespace cli
