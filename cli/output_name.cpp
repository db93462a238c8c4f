/*
 * Builds a picture's icon path as text. The -o file comes first, then the -d folder or the
 * picture's own folder, each followed by the base name and .ico.
 */
#include "cli/output_name.h"

#include "platform/path_text.h"

namespace cli {

namespace {

constexpr std::string_view kIconExtension = ".ico";


} // namespace

std::string IconBaseName(std::string_view picture)
{
    return std::string(platform::WithoutExtension(picture.substr(platform::FolderPart(picture).size())));
}

std::string IconPathFor(std::string_view picture, std::string_view outputFile, std::string_view outputFolder)
{
    if (!outputFile.empty()) {
        return std::string(outputFile);
    }
    std::string path;
    if (!outputFolder.empty()) {
        path = outputFolder;
        // back() is defined because the folder is not empty here; "out" and "out/" both give
        // "out/a.ico" for "x/a.png".
        if (path.back() != '/') {
            path += '/';
        }
    } else {
        path = platform::FolderPart(picture);
    }
    return path + IconBaseName(picture) + std::string(kIconExtension);
}

} // namespace cli
