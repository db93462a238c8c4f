/*
 * Splits path text at its last "/" or ".", and FolderPath builds on FolderPart.
 */
#include "platform/path_text.h"

namespace platform {

std::string_view FolderPart(std::string_view path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? std::string_view{} : path.substr(0, slash + 1);
}

std::string FolderPath(std::string_view path)
{
    const std::string_view folder = FolderPart(path);
    if (folder.empty())
        return ".";
    // A one-byte folder part can only be "/" itself, so "/a" gives "/", while "dir/sub/a" gives
    // "dir/sub".
    return folder.size() == 1 ? "/" : std::string(folder.substr(0, folder.size() - 1));
}

std::string_view WithoutExtension(std::string_view name)
{
    return name.substr(0, name.rfind('.')); // npos keeps the whole name
}

std::string_view ExtensionPart(std::string_view path)
{
    const std::size_t dot = path.rfind('.');
    return dot == std::string_view::npos ? std::string_view{} : path.substr(dot);
}

} // namespace platform
