#pragma once
// Where the converter writes the icon of a picture. Paths are UTF-8 bytes with
// "/" separators and are worked on as text; nothing here looks at the disk.

#include <string>
#include <string_view>

namespace cli {

// The picture's file name (after its last "/") up to the last "." of that
// name; the whole file name when it has no ".". A "." in a folder name does not count.
std::string IconBaseName(std::string_view picture);

// The icon file for `picture`:
// - `outputFile` when it is not empty;
// - else `outputFolder` + "/" + IconBaseName + ".ico" when the folder is not
//   empty (no second "/" when the folder already ends with one);
// - else beside the picture: its folder part as written + IconBaseName + ".ico".
std::string IconPathFor(std::string_view picture, std::string_view outputFile, std::string_view outputFolder);

} // namespace cli
