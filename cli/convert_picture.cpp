#include "cli/convert_picture.h"

#include "icon/ico_writer.h"
#include "icon/icon_maker.h"
#include "icon/icon_object.h"
#include "icon/jpeg_preview.h"
#include "icon/preview_painter.h"
#include "picture/picture_loader.h"
#include "picture/raster_bitmap.h"
#include "platform/diagnostic.h"

#include <exception>
#include <filesystem>
#include <memory>
#include <system_error>
#include <vector>

namespace cli {

namespace {

namespace fs = std::filesystem;

// The preview's background, and the colour that becomes transparent in the icon.
constexpr platform::COLORREF kWhite = 0xFFFFFF;

ConversionResult Failed(std::string reason)
{
    return {false, std::move(reason)};
}


bool IsJpeg(const std::string& picture)
{
    const std::string extension = picture::PictureExtension(picture);
    return extension == ".jpg" || extension == ".jpeg";
}

// "BMP" for ".bmp"; the loader's reader is picked by the same extension.
std::string FormatName(const std::string& picture)
{
    const std::string extension = picture::PictureExtension(picture);
    if (IsJpeg(picture)) {
        return "JPEG";
    }
    std::string name = extension.substr(extension.empty() ? 0 : 1);
    for (char& c : name) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    return name;
}

fs::path Normalised(const std::string& path)
{
    std::error_code error;
    const fs::path absolute = fs::absolute(path, error);
    return (error ? fs::path(path) : absolute).lexically_normal();
}

// The preview painted at size x size, captured, and made into an icon; 0 when it cannot be.
platform::HICON IconAtSize(picture::TRasterBitmap& picture, int size)
{
    const std::unique_ptr<picture::TRasterBitmap> capture = picture::TRasterBitmap::CreateDeviceBitmap(size, size);
    platform::TCanvas* const canvas = capture ? capture->GetCanvas() : nullptr;
    if (canvas == nullptr) {
        return {};
    }
    icon::PaintPreview(canvas->Handle(), platform::RECT{0, 0, size, size}, picture, kWhite);
    return icon::MakeIconFromBitmap(*capture, kWhite);
}

using Icons = std::vector<std::unique_ptr<icon::TIconObject>>;

// Adds the icon `handle` to `icons`; fails, naming the size, when there is none.
ConversionResult AddIcon(Icons& icons, platform::HICON handle, int size)
{
    icons.push_back(icon::TIconObject::CreateIconObject());
    icons.back()->SetHandle(handle);
    if (icons.back()->IsEmpty()) {
        return Failed("cannot make an icon of " + std::to_string(size) + " x " + std::to_string(size) + " pixels");
    }
    return {true, {}};
}

// The whole picture loaded, then painted and made into an icon at every size.
ConversionResult MakeIcons(const std::string& picture, std::span<const int> sizes, Icons& icons)
{
    const picture::TPictureLoad load = picture::LoadPicture(picture);
    if (!load.Loaded) {
        return Failed(platform::Explained("unsupported format", load.Diagnostic) + " (supported: " +
                      std::string(kSupportedExtensions) + ")");
    }
    if (!load.Bitmap || load.Bitmap->IsEmpty()) {
        const std::string format = FormatName(picture);
        const char* const article = format == "ICO" ? "an " : "a ";
        return Failed(platform::Explained(std::string("cannot be read as ") + article + format + " picture", load.Diagnostic));
    }
    picture::TRasterBitmap& bitmap = *load.Bitmap;
    // The preview paints only a picture that yields a handle; without one the icon would be blank.
    if (!bitmap.GetHandle()) {
        return Failed(platform::Explained("the picture cannot be drawn", bitmap.Diagnostic()));
    }
    for (const int size : sizes) {
        if (ConversionResult added = AddIcon(icons, IconAtSize(bitmap, size), size); !added.converted) {
            return added;
        }
    }
    return {true, {}};
}

// A JPEG painted straight from the rows its previews sample, with no bitmap of
// the whole picture. When that fails the whole picture is loaded instead, which
// gives the reason, or the icon of whatever rows a broken file still yields.
ConversionResult MakeJpegIcons(const std::string& picture, std::span<const int> sizes, Icons& icons)
{
    icon::TJpegPreviews previews = icon::PaintJpegPreviews(picture, sizes, kWhite);
    if (!previews.painted) {
        return MakeIcons(picture, sizes, icons);
    }
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        const platform::HICON handle = icon::MakeIconFromBitmap(*previews.captures[i], kWhite);
        previews.captures[i].reset();
        if (ConversionResult added = AddIcon(icons, handle, sizes[i]); !added.converted) {
            return added;
        }
    }
    return {true, {}};
}

ConversionResult Convert(const std::string& picture, const std::string& icon, std::span<const int> sizes,
                         bool makeFolder)
{
    std::error_code error;
    const fs::file_status status = fs::status(picture, error);
    if (status.type() == fs::file_type::not_found) {
        return Failed("no such file");
    }
    if (error) {
        return Failed(error.message());
    }
    if (fs::is_directory(status)) {
        return Failed("is a folder, not a picture");
    }
    if (WouldReplace(picture, icon)) {
        return Failed("its icon " + icon + " would replace the picture itself; choose another output");
    }

    Icons icons;
    const ConversionResult made = IsJpeg(picture) ? MakeJpegIcons(picture, sizes, icons) : MakeIcons(picture, sizes, icons);
    if (!made.converted) {
        return made;
    }
    std::vector<icon::TIconObject*> list;
    for (const auto& item : icons) {
        list.push_back(item.get());
    }

    if (makeFolder) {
        const fs::path folder = fs::path(icon).parent_path();
        if (!folder.empty()) {
            fs::create_directories(folder, error);
            if (error) {
                return Failed(platform::Explained("cannot create the folder " + folder.string(), error.message()));
            }
        }
    }
    const icon::IcoSaveResult saved = icon::WriteIconFile(list, static_cast<int>(list.size()) - 1, icon);
    if (!saved.written) {
        return Failed(platform::Explained("cannot write " + icon, saved.diagnostic));
    }
    return {true, {}};
}

} // namespace

bool WouldReplace(const std::string& picture, const std::string& icon)
{
    std::error_code error;
    if (fs::exists(picture, error) && fs::exists(icon, error)) {
        return fs::equivalent(picture, icon, error);
    }
    return Normalised(picture) == Normalised(icon);
}

ConversionResult ConvertPicture(const std::string& picture, const std::string& icon, std::span<const int> sizes,
                                bool makeFolder)
{
    try {
        return Convert(picture, icon, sizes, makeFolder);
    } catch (const std::exception& e) {
        return Failed(e.what());
    }
}

} // namespace cli
