#include "cli/output_clash.h"

#include <filesystem>
#include <system_error>
#include <unordered_map>

namespace cli {

namespace {

namespace fs = std::filesystem;

// One spelling for every path of one file, as far as the folders that exist
// tell; the lexical form when they cannot be looked at.
std::string FileKey(const std::string& path)
{
    std::error_code error;
    fs::path absolute = fs::absolute(path, error);
    if (error) {
        absolute = path;
    }
    const fs::path resolved = fs::weakly_canonical(absolute, error);
    return (error ? absolute.lexically_normal() : resolved).string();
}

} // namespace

std::vector<std::optional<std::size_t>> EarlierSameIcon(const std::vector<std::string>& icons)
{
    std::vector<std::optional<std::size_t>> earlier(icons.size());
    std::unordered_map<std::string, std::size_t> first; // a hash map: a run may name thousands of pictures
    for (std::size_t i = 0; i < icons.size(); ++i) {
        const auto [at, added] = first.try_emplace(FileKey(icons[i]), i);
        if (!added) {
            earlier[i] = at->second;
        }
    }
    return earlier;
}

} // namespace cli
