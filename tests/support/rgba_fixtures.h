#pragma once
// Pictures other programs wrote (PIL and ImageMagick, through
// make_rgba_fixtures.py), for the converter's readers and scaling.

#include <filesystem>
#include <string>
#include <vector>

namespace testsupport {

// Writes the fixtures into `folder` and returns their names; empty, with the
// reason in `why`, when PIL or ImageMagick cannot be used.
std::vector<std::string> MakeRgbaFixtures(const std::filesystem::path& folder, std::string& why);

} // namespace testsupport
