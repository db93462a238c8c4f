/*
 * Decides the folder field's start value with a write check on the program folder, falling back to
 * the home folder from HOME or the password database.
 */
#include "app/start_folder.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

namespace app {

std::string StartFolder(const std::string& programFolder, const std::string& home)
{
    if (home.empty() || access(programFolder.c_str(), W_OK) == 0) {
        return programFolder;
    }
    // /home/u becomes /home/u/.
    return home.back() == '/' ? home : home + "/";
}

std::string HomeFolder()
{
    if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
        return home;
    }
    const passwd* entry = getpwuid(getuid());
    return entry != nullptr && entry->pw_dir != nullptr ? entry->pw_dir : std::string();
}

} // namespace app
