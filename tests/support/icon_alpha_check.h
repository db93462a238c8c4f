#pragma once
// Whether the icons we write show the same transparency to every reader: read
// with Python's PIL, each image's alpha must be 255 exactly where its AND mask
// (read from the file's bytes by the tests' own parser) is 0.

#include <filesystem>
#include <string>
#include <vector>

namespace qvtest {

struct IconAlphaCheck {
    // False when PIL cannot be run here; `problems` then holds the reason.
    bool checked = false;
    // One line per icon file whose alpha disagrees with its mask, or that a
    // reader refuses; empty when every image of every file agrees.
    std::vector<std::string> problems;
    // Images compared.
    int images = 0;
};

// Reads all `icons` with one PIL run and compares each image's alpha with its AND mask.
IconAlphaCheck CheckIconAlphaAgainstMask(const std::vector<std::filesystem::path>& icons);

} // namespace qvtest
