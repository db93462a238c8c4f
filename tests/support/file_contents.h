#pragma once
// Whole files read back by tests: what a program wrote, or a public picture.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace qvtest {

// The file's bytes; empty when it cannot be read.
std::vector<std::uint8_t> ReadFileBytes(const std::filesystem::path& path);
// The same as text.
std::string ReadFileText(const std::filesystem::path& path);

} // namespace qvtest
