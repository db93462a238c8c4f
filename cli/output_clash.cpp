#include "cli/output_clash.h"

#include "platform/atomic_file.h"

#include <filesystem>
#include <system_error>
#include <unordered_map>

namespace cli {

namespace {

namespace fs = std::filesystem;

// One spelling for every path of one file, as far as the folders that exist
// tell; the lexical form when they cannot be looked at. A link is the file it
// leads to, existing or not, as the icon file writes through it.
std::string FileKey(const std::string& path)
{
    const platform::Expected<std::string> written = platform::WrittenFile(path);
    const std::string& file = written ? *written : path;
    std::error_code error;
    fs::path absolute = fs::absolute(file, error);
    if (error) {
        absolute = file;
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
