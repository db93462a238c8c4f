/*
 * Reads whole files back as bytes or text for tests, and collects every file in one folder keyed
 * by file name.
 */
#include "tests/support/file_contents.h"

#include <fstream>
#include <iterator>

namespace qvtest {

std::vector<std::uint8_t> ReadFileBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    // A stream that failed to open yields an empty range, which gives the empty result.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string ReadFileText(const std::filesystem::path& path)
{
    // Opened in binary mode so line endings come back exactly as stored.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::map<std::string, std::vector<std::uint8_t>> FilesIn(const std::filesystem::path& folder)
{
    std::map<std::string, std::vector<std::uint8_t>> files;
    // Non-recursive; the std::map keeps the names sorted.
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        files[entry.path().filename().string()] = ReadFileBytes(entry.path());
    return files;
}

} // namespace qvtest
