#pragma once
// The picture a file manager hands over with "Open with": the first
// command-line argument, opened as if it had been dropped on the window.

#include <optional>
#include <string>

namespace app {

// The full name of the picture `argument` names, as a drop gives it: when it
// is an existing file (not a folder) whose extension the picture loader reads.
// Nothing otherwise: such an argument is ignored.
std::optional<std::string> CommandLinePicture(const std::string& argument);

} // namespace app
