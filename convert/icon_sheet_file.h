#pragma once
// The sheet of an icon (icon_sheet.h) written to a file, through a temporary
// file that takes the sheet's name only once it is whole (as icons are
// written): a sheet that cannot be written leaves the file as it was.

#include "platform/result.h"

#include <cstdint>
#include <span>
#include <string>

namespace convert {

// Writes the sheet of the icon whose bytes are `icon` to `sheet`. Nothing when
// it is in its place; else "cannot write SHEET: reason".
platform::Outcome WriteIconSheet(std::span<const std::uint8_t> icon, const std::string& sheet);

// The same for the icon file `iconFile`, read back from the disk.
platform::Outcome WriteIconSheetOfFile(const std::string& iconFile, const std::string& sheet);

} // namespace convert
