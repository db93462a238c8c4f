#pragma once
// Whole files read back by tests: what a program wrote, or a public picture.

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace qvtest {

// The file's bytes; empty when it cannot be read.
std::vector<std::uint8_t> ReadFileBytes(const std::filesystem::path& path);
// The same as text.
std::string ReadFileText(const std::filesystem::path& path);

// The bytes of every file directly in `folder`, by file name.
std::map<std::string, std::vector<std::uint8_t>> FilesIn(const std::filesystem::path& folder);

} // namespace qvtest
