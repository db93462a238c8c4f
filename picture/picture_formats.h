#pragma once
// The one table of picture file extensions: which reader takes each, and
// whether the window's loader, the converter, or both read it. The converter's
// dispatch, its checks, its help text and its messages are derived from it.

#include <array>
#include <string>
#include <string_view>

namespace picture {

enum class PictureReader { Bmp, Ico, Pcx, Jpeg, Png };

struct PictureFormat {
    std::string_view extension; // lower case, with the dot
    PictureReader reader;
    bool readByWindowLoader;
    bool readByConverter;
};

inline constexpr std::array kPictureFormats = {
    PictureFormat{".bmp", PictureReader::Bmp, true, true},
    PictureFormat{".ico", PictureReader::Ico, true, true},
    PictureFormat{".pcx", PictureReader::Pcx, true, true},
    PictureFormat{".jpg", PictureReader::Jpeg, true, true},
    PictureFormat{".jpeg", PictureReader::Jpeg, true, true},
    PictureFormat{".png", PictureReader::Png, false, true},
};

// The row of `extension` (as PictureExtension gives it); null when no reader takes it.
constexpr const PictureFormat* FindPictureFormat(std::string_view extension)
{
    for (const PictureFormat& format : kPictureFormats) {
        if (format.extension == extension) {
            return &format;
        }
    }
    return nullptr;
}

// The extensions the converter (or the window's loader) reads, as the
// messages and the help list them: ".bmp .ico ...".
inline std::string ExtensionList(bool windowLoader)
{
    std::string list;
    for (const PictureFormat& format : kPictureFormats) {
        if (windowLoader ? format.readByWindowLoader : format.readByConverter) {
            if (!list.empty()) {
                list += ' ';
            }
            list += format.extension;
        }
    }
    return list;
}

inline std::string ConverterExtensionList()
{
    return ExtensionList(false);
}

} // namespace picture
