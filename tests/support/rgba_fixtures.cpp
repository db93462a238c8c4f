/*
 * Runs make_rgba_fixtures.py through the shell with both its standard output and its errors
 * redirected into list.txt in the folder, then reads that file back line by line.
 */
#include "tests/support/rgba_fixtures.h"

#include <cstdlib>
#include <fstream>

namespace testsupport {

std::vector<std::string> MakeRgbaFixtures(const std::filesystem::path& folder, std::string& why)
{
    // The Debian interpreter on purpose: another python3 earlier on PATH may lack PIL.
    const std::string script = std::string(QV_SOURCE_DIR) + "/tests/support/make_rgba_fixtures.py";
    const std::string list = (folder / "list.txt").string();
    const int status =
        std::system(("/usr/bin/python3 '" + script + "' '" + folder.string() + "' >'" + list + "' 2>&1").c_str());
    std::ifstream in(list);
    std::vector<std::string> names;
    for (std::string line; std::getline(in, line);)
        names.push_back(line);
    // On failure the first line written is taken as the reason, and the names are dropped.
    if (status != 0) {
        why = names.empty() ? "the fixture script failed" : names.front();
        names.clear();
    }
    return names;
}

} // namespace testsupport
