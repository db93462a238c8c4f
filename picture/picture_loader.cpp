#include "picture/picture_loader.h"

#include "picture/ico_reader.h"
#include "picture/jpeg_reader.h"
#include "picture/pcx_reader.h"
#include "picture/picture_formats.h"
#include "picture/white_key.h"
#include "platform/diagnostic.h"
#include "platform/gdi.h"
#include "platform/path_text.h"
#include "platform/stream.h"

#include <cstdint>
#include <filesystem>
#include <new>
#include <optional>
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
    load.Sent = true;
    load.Bitmap = TRasterBitmap::CreateDeviceBitmap(0, 0);
    load.Bitmap->LoadFromFile(fileName);
    load.Diagnostic = load.Bitmap->Diagnostic();
    load.CutShort = load.Bitmap->CutShort();
    return load;
}

// The PCX reader's bitmap, handed on; after a failed read it has none, and the
// value sent refers to no bitmap. The reader's result itself is not looked at.
TPictureLoad LoadPcx(const std::string& fileName)
{
    TPcxReader reader;
    reader.LoadFromFile(fileName);
    TPictureLoad load;
    load.Sent = true;
    load.Bitmap = reader.ReleaseBitmap();
    load.Diagnostic = reader.Diagnostic();
    load.CutShort = reader.CutShort();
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
    load.Sent = true;
    load.Bitmap = reader.TakeBitmap();
    load.Diagnostic = reader.Diagnostic();
    load.CutShort = reader.CutShort();
    return load;
}

// The image of the icon nearest to 32 pixels, drawn over white at its own
// size. After a failed read the bitmap sent is empty.
TPictureLoad LoadIco(const std::string& fileName)
{
    constexpr std::int32_t kWantedIconSize = 32;
    TPictureLoad load;
    load.Sent = true;
    load.Bitmap = TRasterBitmap::CreateDeviceBitmap(0, 0);
    platform::TFileStream stream = platform::TFileStream::OpenRead(fileName);
    IcoReadResult icon = ReadIcon(stream, kWantedIconSize);
    load.Diagnostic = std::move(icon.diagnostic);
    if (!stream.IsOpen()) {
        load.Diagnostic = platform::CannotOpenDiagnostic(stream.OpenError());
    }
    if (icon.handle) {
        load.Bitmap->AdoptHandle(IconToBitmap(icon.handle.Get(), icon.size, kWhiteKey).Release());
        if (load.Bitmap->IsEmpty()) {
            load.Diagnostic = "No room for a " + std::to_string(icon.size) + " x " + std::to_string(icon.size) +
                              " bitmap of the icon";
        }
    }
    return load;
}

// What a read that ran out of memory sends: what each reader sends after a
// failed read, an empty bitmap from the BMP and ICO readers and none from the
// PCX and JPEG readers, with the readers' own reason.
TPictureLoad OutOfMemory(PictureReader reader)
{
    TPictureLoad load;
    load.Sent = true;
    if (reader == PictureReader::Bmp || reader == PictureReader::Ico) {
        load.Bitmap = TRasterBitmap::CreateDeviceBitmap(0, 0);
    }
    load.Diagnostic = "No memory";
    return load;
}

TPictureLoad LoadWith(PictureReader reader, const std::string& fileName)
{
    switch (reader) {
    case PictureReader::Bmp:
        return LoadBmp(fileName);
    case PictureReader::Ico:
        return LoadIco(fileName);
    case PictureReader::Pcx:
        return LoadPcx(fileName);
    case PictureReader::Jpeg:
        return LoadJpeg(fileName);
    case PictureReader::Png: // the window's loader reads none of the converter's other formats
    case PictureReader::Svg:
    case PictureReader::Webp:
    case PictureReader::Gif:
    case PictureReader::Tiff:
        break;
    }
    return NotLoaded(NoReaderFor(PictureExtension(fileName)));
}

// The one place a load that runs out of memory ends, whichever step it hit,
// so that it never leaves through the window's event loop.
TPictureLoad LoadGuarded(PictureReader reader, const std::string& fileName)
{
    try {
        return LoadWith(reader, fileName);
    } catch (const std::bad_alloc&) {
        return OutOfMemory(reader);
    }
}

} // namespace

bool TPictureLoad::Shown() const
{
    return Sent && Bitmap && !Bitmap->IsEmpty() && Bitmap->GetHandle();
}

std::string PictureExtension(std::string_view fileName)
{
    std::string extension(platform::ExtensionPart(fileName));
    for (char& c : extension) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return extension;
}

bool HasPictureReader(std::string_view fileName)
{
    return FindPictureFormat(PictureExtension(fileName), PictureProgram::WindowLoader) != nullptr;
}

std::string NoReaderFor(std::string_view extension)
{
    return extension.empty() ? "no extension" : "no reader takes " + std::string(extension) + " pictures";
}

std::optional<std::string> PictureFileProblem(const std::string& fileName)
{
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(fileName, error);
    if (status.type() == std::filesystem::file_type::not_found) {
        return "no such file";
    }
    if (!std::filesystem::exists(status)) {
        return error ? platform::AsPhrase(error.message()) : "no such file";
    }
    if (std::filesystem::is_directory(status)) {
        return "is a folder, not a picture";
    }
    // Opening a FIFO, socket or device to read it could wait for ever; such a
    // name is no picture, as a missing one is not. The readers check again on
    // what they open, in case the name changes in between.
    if (!std::filesystem::is_regular_file(status)) {
        return "not a regular file";
    }
    return std::nullopt;
}

TPictureLoad LoadPicture(const std::string& fileName)
{
    if (std::optional<std::string> problem = PictureFileProblem(fileName)) {
        return NotLoaded(std::move(*problem));
    }
    const std::string extension = PictureExtension(fileName);
    if (const PictureFormat* format = FindPictureFormat(extension, PictureProgram::WindowLoader)) {
        return LoadGuarded(format->reader, fileName);
    }
    return NotLoaded(NoReaderFor(extension));
}

TPictureLoad LoadPicture(const std::string& fileName, PictureReader reader)
{
    if (std::optional<std::string> problem = PictureFileProblem(fileName)) {
        return NotLoaded(std::move(*problem));
    }
    return LoadGuarded(reader, fileName);
}

} // namespace picture
