#include "picture/picture_formats.h"

#include <algorithm>
#include <vector>

namespace picture {

namespace {

bool ReadBy(const PictureFormat& format, PictureProgram program)
{
    return program == PictureProgram::WindowLoader ? format.readByWindowLoader : format.readByConverter;
}

} // namespace

const PictureFormat* FindPictureFormat(std::string_view extension, PictureProgram program)
{
    for (const PictureFormat& format : kPictureFormats) {
        if (format.extension == extension && ReadBy(format, program)) {
            return &format;
        }
    }
    return nullptr;
}

const PictureFormat* FindFormatOfContent(std::span<const std::uint8_t> firstBytes, PictureProgram program)
{
    for (const PictureFormat& format : kPictureFormats) {
        const std::span<const std::uint8_t> signature = format.signature;
        if (!signature.empty() && ReadBy(format, program) && firstBytes.size() >= signature.size() &&
            std::equal(signature.begin(), signature.end(), firstBytes.begin())) {
            return &format;
        }
    }
    return nullptr;
}

bool WindowLoaderReads(PictureReader reader)
{
    return std::any_of(std::begin(kPictureFormats), std::end(kPictureFormats), [reader](const PictureFormat& format) {
        return format.reader == reader && format.readByWindowLoader;
    });
}

std::string_view ReaderName(PictureReader reader)
{
    switch (reader) {
    case PictureReader::Bmp:
        return "BMP";
    case PictureReader::Ico:
        return "ICO";
    case PictureReader::Pcx:
        return "PCX";
    case PictureReader::Jpeg:
        return "JPEG";
    case PictureReader::Png:
        return "PNG";
    }
    return {};
}

std::string ExtensionList(PictureProgram program, std::string_view separator, std::string_view lastSeparator)
{
    std::vector<std::string_view> extensions;
    for (const PictureFormat& format : kPictureFormats) {
        if (ReadBy(format, program)) {
            extensions.push_back(format.extension);
        }
    }
    std::string list;
    for (std::size_t i = 0; i < extensions.size(); ++i) {
        if (i > 0) {
            list += i + 1 == extensions.size() && !lastSeparator.empty() ? lastSeparator : separator;
        }
        list += extensions[i];
    }
    return list;
}

} // namespace picture
