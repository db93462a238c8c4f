#pragma once
// The conversion of one picture into one icon file, the way the window does it:
// the picture is read by the picture loader, painted N x N on white by the
// preview's painting routine, made into an icon with white transparent, and
// written by the ICO writer, one image per size.

#include <span>
#include <string>
#include <string_view>

namespace cli {

// Every extension the converter reads, as its messages list them: ".bmp .ico ...".
std::string SupportedExtensions();

struct ConversionResult {
    bool converted = false;
    // Why not, as a phrase to follow the picture's name ("no such file"); empty when converted.
    std::string diagnostic;
};

// True when writing `icon` would overwrite `picture`: the same file when both
// exist, else the same absolute, lexically normalised path.
bool WouldReplace(const std::string& picture, const std::string& icon);

// Writes the icon of `picture` to `icon`, with one image per entry of `sizes`
// in that order (each 1 to 256, no two equal). With `makeFolder` the icon's
// folder and its missing parents are created first. The icon file is replaced
// only when the whole new file was written; on failure it is left as it was.
ConversionResult ConvertPicture(const std::string& picture, const std::string& icon, std::span<const int> sizes,
                                bool makeFolder);

} // namespace cli
