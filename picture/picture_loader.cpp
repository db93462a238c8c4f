#include "picture/picture_loader.h"

#include "picture/ico_reader.h"
#include "picture/jpeg_reader.h"
#include "picture/pcx_reader.h"
#include "platform/diagnostic.h"
#include "platform/gdi.h"
#include "platform/stream.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <system_error>
#include <utility>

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

// The PCX reader's bitmap, handed on; after a failed read it has none, and the
// value sent refers to no bitmap. The reader's result itself is not looked at.
TPictureLoad LoadPcx(const std::string& fileName)
{
    TPcxReader reader;
    reader.LoadFromFile(fileName);
    TPictureLoad load;
    load.Loaded = true;
    load.Bitmap = reader.ReleaseBitmap();
    load.Diagnostic = reader.Diagnostic();
    return load;
}

// The JPEG reader's bitmap, handed on: a complete one, a partial one when
// decoding broke after the picture was made, or none (the value then refers to
// no bitmap). The second DecodeBitmap returns what the first made.
TPictureLoad LoadJpeg(const std::string& fileName)
{
    TJpegReader reader;
    reader.LoadFromFile(fileName);
    reader.DecodeBitmap();
    reader.DecodeBitmap();
    TPictureLoad load;
    load.Loaded = true;
    load.Bitmap = reader.TakeBitmap();
    load.Diagnostic = reader.Diagnostic();
    return load;
}

// The image of the icon nearest to 32 pixels, drawn over white at its own
// size. After a failed read the bitmap sent is empty.
TPictureLoad LoadIco(const std::string& fileName)
{
    constexpr std::int32_t kWantedIconSize = 32;
    constexpr platform::COLORREF kBackground = 0xFFFFFF;
    TPictureLoad load;
    load.Loaded = true;
    load.Bitmap = TRasterBitmap::CreateDeviceBitmap(0, 0);
    platform::TFileStream stream = platform::TFileStream::OpenRead(fileName);
    IcoReadResult icon = ReadIcon(stream, kWantedIconSize);
    load.Diagnostic = std::move(icon.diagnostic);
    if (!stream.IsOpen()) {
        load.Diagnostic = platform::CannotOpenDiagnostic(stream.OpenError());
    }
    if (icon.handle) {
        load.Bitmap->AdoptHandle(IconToBitmap(icon.handle, icon.size, kBackground));
        platform::DestroyIcon(icon.handle);
        if (load.Bitmap->IsEmpty()) {
            load.Diagnostic = "No room for a " + std::to_string(icon.size) + " x " + std::to_string(icon.size) +
                              " bitmap of the icon";
        }
    }
    return load;
}

struct TReaderEntry {
    std::string_view Extension;
    TPictureLoad (*Load)(const std::string& fileName);
};

// Compared in this order; the first equal extension decides.
constexpr TReaderEntry kReaders[] = {
    {".bmp", LoadBmp},
    {".ico", LoadIco},
    {".pcx", LoadPcx},
    {".jpg", LoadJpeg},
    {".jpeg", LoadJpeg},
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
