#include "elements/file_part.h"

namespace elements {

void THIFilePart::DoSplit(TData& value)
{
    const std::string path = ReadText(value, Source);
    if (path.empty()) {
        return;
    }

    const std::size_t slash = path.rfind('/');
    const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    std::string folder = path.substr(0, nameStart);
    std::string name = path.substr(nameStart);
    if (!NameWithExtension) {
        name = name.substr(0, name.rfind('.')); // npos keeps the whole name
    }
    const std::size_t dot = path.rfind('.');
    std::string extension = dot == std::string::npos ? std::string() : path.substr(dot);
    if (ExtensionWithoutDot && !extension.empty()) {
        extension.erase(0, 1);
    }

    SendText(onFolder, std::move(folder));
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
