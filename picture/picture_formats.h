#pragma once
// The picture formats, by extension: which reader takes each one, and which
// program reads it. The window's loader dispatches on this table, and the
// converter's checks, help text and messages are made from it, so a new row
// is all a new extension needs.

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

// Looked up in this order; the first equal extension decides.
inline constexpr PictureFormat kPictureFormats[] = {
    {".bmp", PictureReader::Bmp, true, true},
    {".ico", PictureReader::Ico, true, true},
    {".pcx", PictureReader::Pcx, true, true},
    {".jpg", PictureReader::Jpeg, true, true},
    {".jpeg", PictureReader::Jpeg, true, true},
    {".png", PictureReader::Png, false, true},
};

enum class PictureProgram { WindowLoader, Converter };

// The row of `extension` (lower case, with the dot) that `program` reads; null when there is none.
const PictureFormat* FindPictureFormat(std::string_view extension, PictureProgram program);

// The format's name as messages give it: "BMP", "ICO", "PCX", "JPEG", "PNG".
std::string_view ReaderName(PictureReader reader);

// Every extension `program` reads, in the table's order, between `separator`s;
// with a non-empty `lastSeparator` that one goes before the last.
std::string ExtensionList(PictureProgram program, std::string_view separator, std::string_view lastSeparator = {});

} // namespace picture
