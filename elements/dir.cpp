/*
 * Creates a folder by first calling itself on the parent path, so missing ancestors are made
 * top-down. THIDir calls this on the text form of its input value and ignores the result.
 */
#include "elements/dir.h"

#include "platform/path_text.h"

#include <filesystem>
#include <system_error>

namespace elements {

bool MakeFolder(std::string path)
{
    if (path.empty()) {
        return false;
    }
    // "a/b/" is treated as "a/b", while "/" becomes "" and counts as the root below.
    if (path.back() == '/') {
        path.pop_back();
    }
    if (path.empty()) {
        return true; // the root
    }
    std::error_code error;
    if (std::filesystem::is_directory(path, error)) {
        return true;
    }
    const std::string parent(platform::FolderPart(path));
    if (!parent.empty()) {
        // When FolderPart gives back the unchanged path, recursing would never shorten it, so the
        // function stops here.
        if (parent == path) {
            return true;
        }
        if (!MakeFolder(parent)) {
            return false;
        }
    }
    // Success needs both a true return and no error code.
    return std::filesystem::create_directory(path, error) && !error;
}

void THIDir::DoCreateFolder(TData& value)
{
    MakeFolder(ValueToText(value));
}

std::vector<TPoint> THIDir::Points()
{
    return {InputPoint("doCreateFolder", Route<&THIDir::DoCreateFolder>)};
}

} // namespace elements
