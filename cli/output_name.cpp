#include "cli/output_name.h"

namespace cli {

namespace {

constexpr std::string_view kIconExtension = ".ico";

// The picture's folder part with its trailing "/", or "" for a bare file name.
std::string_view FolderPart(std::string_view path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? std::string_view{} : path.substr(0, slash + 1);
}

} // namespace

std::string IconBaseName(std::string_view picture)
{
    const std::string_view fileName = picture.substr(FolderPart(picture).size());
    return std::string(fileName.substr(0, fileName.rfind('.')));
}

std::string IconPathFor(std::string_view picture, std::string_view outputFile, std::string_view outputFolder)
{
    if (!outputFile.empty()) {
        return std::string(outputFile);
    }
    std::string path;
    if (!outputFolder.empty()) {
        path = outputFolder;
        if (path.back() != '/') {
            path += '/';
        }
    } else {
        path = FolderPart(picture);
    }
    return path + IconBaseName(picture) + std::string(kIconExtension);
}

} // namespace cli
