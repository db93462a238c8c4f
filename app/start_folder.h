#pragma once
// Where the folder field starts. The start flow puts the program's own folder
// there; installed, that folder belongs to the system and a save into it
// would write nothing (or, as root, into the system's programs).

#include <string>

namespace app {

// `programFolder` when the user may write into it; otherwise `home` with
// one "/" at its end. `programFolder` also when `home` is empty.
std::string StartFolder(const std::string& programFolder, const std::string& home);

// The user's home folder: $HOME, else the password database's entry; empty
// when neither names one.
std::string HomeFolder();

} // namespace app
