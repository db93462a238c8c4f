#include "picture/picture_loader.h"

#include <filesystem>
#include <system_error>

namespace picture {

namespace {

TPictureLoad NotLoaded(std::string reason)
{
    TPictureLoad load;
    load.Diagnostic = std::move(reason);
    return load;
}

TPictureLoad LoadBmp(const std::string& fileName)
{
    TPictureLoad load;
    load.Loaded = true;
    load.Bitmap = TRasterBitmap::CreateDeviceBitmap(0, 0);
    load.Bitmap->LoadFromFile(fileName);
    load.Diagnostic = load.Bitmap->Diagnostic();
    return load;
}

// The ICO, PCX and JPEG readers come later; until then these extensions pass nothing on.
TPictureLoad LoadWithoutReader(const std::string& fileName)
{
    return NotLoaded("no reader for " + PictureExtension(fileName) + " pictures yet");
}

struct TReaderEntry {
    std::string_view Extension;
    TPictureLoad (*Load)(const std::string& fileName);
};

// Compared in this order; the first equal extension decides.
constexpr TReaderEntry kReaders[] = {
    {".bmp", LoadBmp},
    {".ico", LoadWithoutReader},
    {".pcx", LoadWithoutReader},
    {".jpg", LoadWithoutReader},
    {".jpeg", LoadWithoutReader},
};

} // namespace

std::string PictureExtension(std::string_view fileName)
{
    const std::size_t dot = fileName.rfind('.');
    if (dot == std::string_view::npos) {
        return {};
    }
    std::string extension(fileName.substr(dot));
    for (char& c : extension) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return extension;
}

TPictureLoad LoadPicture(const std::string& fileName)
{
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(fileName, error);
    if (!std::filesystem::exists(status)) {
        return NotLoaded(error ? error.message() : "no such file");
    }
    if (std::filesystem::is_directory(status)) {
        return NotLoaded("is a folder");
    }
    const std::string extension = PictureExtension(fileName);
    for (const TReaderEntry& reader : kReaders) {
        if (extension == reader.Extension) {
            return reader.Load(fileName);
        }
    }
    return NotLoaded(extension.empty() ? "no extension" : "no reader takes " + extension + " pictures");
}

} // namespace picture
