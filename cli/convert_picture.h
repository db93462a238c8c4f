#pragma once
// The conversion of one picture into one icon file: its images made (see
// make_entries.h), one per size, and written through a temporary file.

#include "convert/icon_images.h"

#include <span>
#include <string>
#include <string_view>

namespace cli {

struct ConversionResult {
    bool converted = false;
    // Why not, as a phrase to follow the picture's name ("no such file"); empty when converted.
    std::string reason;
};

// True when writing `icon` would overwrite `picture`: the same file when both
// exist, else the same absolute, lexically normalised path.
bool WouldReplace(const std::string& picture, const std::string& icon);

// Writes the icon of `picture` to `icon`, with one image per entry of `sizes`
// in that order (each 1 to 256, no two equal). With `makeFolder` the icon's
// folder and its missing parents are created first. The icon file is replaced
// only when the whole new file was written; on failure it is left as it was.
ConversionResult ConvertPicture(const std::string& picture, const std::string& icon, std::span<const int> sizes,
                                bool makeFolder, const convert::IconOptions& options = {});

} // namespace cli
