/*
 * Reads a path through Source, splits it with the platform path helpers into folder, name and
 * extension, and sends the three parts on their outputs in that order.
 */
#include "elements/file_part.h"

#include "platform/path_text.h"

namespace elements {

void THIFilePart::DoSplit(TData& value)
{
    const std::string path = ReadText(value, Source);
    if (path.empty()) {
        return;
    }

    const std::string_view folder = platform::FolderPart(path);
    const std::string_view fileName = std::string_view(path).substr(folder.size());
    // Example: for "a/b.txt" the folder is "a/", fileName is "b.txt" and name is "b", or "b.txt"
    // with NameWithExtension.
    std::string name(NameWithExtension ? fileName : platform::WithoutExtension(fileName));
    std::string extension(platform::ExtensionPart(path));
    // Drops only the leading dot, so ".txt" becomes "txt".
    if (ExtensionWithoutDot && !extension.empty()) {
        extension.erase(0, 1);
    }

    SendText(onFolder, std::string(folder));
    SendText(onName, std::move(name));
    SendText(onExtension, std::move(extension));
}

std::vector<TPoint> THIFilePart::Points()
{
    return {InputPoint("doSplit", Route<&THIFilePart::DoSplit>), OutputPoint("onFolder", onFolder),
            OutputPoint("onName", onName), OutputPoint("onExtension", onExtension),
            DataLinkPoint("Source", Source)};
}

} // namespace elements
