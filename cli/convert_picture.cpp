/*
 * Turns one picture file into one ICO file. ConvertPicture wraps Convert so that any
 * std::exception thrown on the way becomes a failed result carrying its message. Convert runs
 * cheap checks first, then finds the converter's format by extension and builds one icon object
 * per size, in order: JPEG pictures go through sampled previews, and other pictures load the whole
 * bitmap and paint each size. Only when every size succeeded does it create the folder, if asked,
 * and hand the list to the ICO writer. Each failing step returns at once with a phrase that
 * follows the picture's name.
 */
#include "cli/convert_picture.h"

#include "icon/ico_writer.h"
#include "icon/icon_maker.h"
#include "icon/icon_object.h"
#include "icon/jpeg_preview.h"
#include "icon/preview_painter.h"
#include "picture/picture_formats.h"
#include "picture/picture_loader.h"
#include "picture/raster_bitmap.h"
#include "picture/white_key.h"
#include "platform/diagnostic.h"

#include <exception>
#include <filesystem>
#include <memory>
#include <optional>
#include <system_error>
#include <utility>
#include <vector>

namespace cli {

namespace {

namespace fs = std::filesystem;

// Each failure carries converted false and its reason, while a success is written {true, {}} so
// that its diagnostic stays empty.
ConversionResult Failed(std::string reason)
{
    return {false, std::move(reason)};
}

// "a BMP picture", "an ICO picture": "an" before a name said with a vowel first.
std::string PictureOf(picture::PictureReader reader)
{
    const std::string_view name = picture::ReaderName(reader);
    // Only the first character is tested, against letters whose spoken names begin with a vowel
    // sound. A name is therefore treated as read letter by letter, and an empty name gets "a".
    const bool vowel = !name.empty() && std::string_view("AEFHILMNORSX").find(name.front()) != std::string_view::npos;
    return (vowel ? "an " : "a ") + std::string(name) + " picture";
}

// When fs::absolute fails, the path as given is normalised instead, so a relative path is then
// compared lexically without the current folder; "dir/../a.ico" and "a.ico" still come out equal.
fs::path Normalised(const std::string& path)
{
    std::error_code error;
    const fs::path absolute = fs::absolute(path, error);
    return (error ? fs::path(path) : absolute).lexically_normal();
}

// The preview painted at size x size, captured, and made into an icon; 0 when it cannot be.
platform::UniqueIcon IconAtSize(picture::TRasterBitmap& picture, int size)
{
    // If the device bitmap or its canvas cannot be had, an empty UniqueIcon is returned, and
    // AddIcon then reports that size as failed.
    const std::unique_ptr<picture::TRasterBitmap> capture = picture::TRasterBitmap::CreateDeviceBitmap(size, size);
    platform::TCanvas* const canvas = capture ? capture->GetCanvas() : nullptr;
    if (canvas == nullptr) {
        return {};
    }
    // The preview is painted and the icon is made with the same white key, so the white the
    // preview paints around the picture is what turns transparent.
    icon::PaintPreview(canvas->Handle(), platform::RECT{0, 0, size, size}, picture, picture::kWhiteKey);
    return icon::MakeIconFromBitmap(*capture, picture::kWhiteKey);
}

using Icons = std::vector<std::unique_ptr<icon::TIconObject>>;

// Adds the icon `handle` to `icons`; fails, naming the size, when there is none.
ConversionResult AddIcon(Icons& icons, platform::UniqueIcon handle, int size)
{
    // The object is pushed before it is checked, so on failure the empty object stays in `icons`;
    // every caller then returns the failure, and that list is never written.
    icons.push_back(icon::TIconObject::CreateIconObject());
    // Release passes ownership of the handle to the icon object, leaving `handle` holding nothing.
    icons.back()->SetHandle(handle.Release());
    if (icons.back()->IsEmpty()) {
        return Failed("cannot make an icon of " + std::to_string(size) + " x " + std::to_string(size) + " pixels");
    }
    return {true, {}};
}

// The whole picture loaded, then painted and made into an icon at every size.
ConversionResult MakeIcons(const std::string& picture, const picture::PictureFormat& format, std::span<const int> sizes,
                           Icons& icons)
{
    const picture::TPictureLoad load = picture::LoadPicture(picture);
    // A load that fails outright already has its reason. One that loads but yields no bitmap, or
    // an empty one, is described through the format, e.g. "cannot be read as a BMP picture".
    if (!load.Loaded) {
        return Failed(load.Diagnostic);
    }
    if (!load.Bitmap || load.Bitmap->IsEmpty()) {
        return Failed(platform::Explained("cannot be read as " + PictureOf(format.reader), load.Diagnostic));
    }
    picture::TRasterBitmap& bitmap = *load.Bitmap;
    // The preview paints only a picture that yields a handle; without one the icon would be blank.
    if (!bitmap.GetHandle()) {
        return Failed(platform::Explained("the picture cannot be drawn", bitmap.Diagnostic()));
    }
    // Icons are made in the order of `sizes`, and the first size that fails ends the loop with its
    // message.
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
ConversionResult MakeJpegIcons(const std::string& picture, const picture::PictureFormat& format,
                               std::span<const int> sizes, Icons& icons)
{
    // The loop below reads captures[i] for each index of `sizes`, so it relies on one capture per
    // size in that order.
    icon::TJpegPreviews previews = icon::PaintJpegPreviews(picture, sizes, picture::kWhiteKey);
    if (!previews.painted) {
        // The full load either gives the reason the previews failed or makes icons from whatever
        // the broken file still yields.
        return MakeIcons(picture, format, sizes, icons);
    }
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        platform::UniqueIcon handle = icon::MakeIconFromBitmap(*previews.captures[i], picture::kWhiteKey);
        // Each capture is freed as soon as its icon exists, so the memory of the remaining
        // captures falls as the icons are made.
        previews.captures[i].reset();
        if (ConversionResult added = AddIcon(icons, std::move(handle), sizes[i]); !added.converted) {
            return added;
        }
    }
    return {true, {}};
}

ConversionResult Convert(const std::string& picture, const std::string& icon, std::span<const int> sizes,
                         bool makeFolder)
{
    // A file problem or a self-overwrite fails before any decoding is done.
    if (std::optional<std::string> problem = picture::PictureFileProblem(picture)) {
        return Failed(std::move(*problem));
    }
    if (WouldReplace(picture, icon)) {
        return Failed("its icon " + icon + " would replace the picture itself; choose another output");
    }

    const std::string extension = picture::PictureExtension(picture);
    // The lookup uses only the extension, so a file is judged by its name; when nothing is found,
    // the message adds the reason from NoReaderFor and the full extension list.
    const picture::PictureFormat* const format =
        picture::FindPictureFormat(extension, picture::PictureProgram::Converter);
    if (format == nullptr) {
        return Failed(platform::Explained("unsupported format", picture::NoReaderFor(extension)) +
                      " (supported: " + SupportedExtensions() + ")");
    }
    Icons icons;
    // When a JPEG preview fails, MakeJpegIcons falls back to MakeIcons, so every format can end in
    // the full load.
    const ConversionResult made = format->reader == picture::PictureReader::Jpeg
                                      ? MakeJpegIcons(picture, *format, sizes, icons)
                                      : MakeIcons(picture, *format, sizes, icons);
    if (!made.converted) {
        return made;
    }
    // The writer gets borrowed raw pointers; `icons` keeps ownership and must outlive the write.
    std::vector<icon::TIconObject*> list;
    for (const auto& item : icons) {
        list.push_back(item.get());
    }

    if (makeFolder) {
        // For an icon named without a folder, such as "a.ico", parent_path is empty and nothing is
        // created.
        const fs::path folder = fs::path(icon).parent_path();
        if (!folder.empty()) {
            std::error_code error;
            // With an error_code, create_directories reports failure instead of throwing, and a
            // folder that already exists is no error.
            fs::create_directories(folder, error);
            if (error) {
                return Failed(platform::Explained("cannot create the folder " + folder.string(), error.message()));
            }
        }
    }
    // The index passed is that of the last icon: with sizes 16, 32 and 48 it is 2.
    const icon::IcoSaveResult saved = icon::WriteIconFile(list, static_cast<int>(list.size()) - 1, icon);
    if (!saved.written) {
        return Failed(platform::Explained("cannot write " + icon, saved.diagnostic));
    }
    return {true, {}};
}

} // namespace

std::string SupportedExtensions()
{
    // The extensions are joined with single spaces, the form the unsupported-format message shows
    // after "supported:".
    return picture::ExtensionList(picture::PictureProgram::Converter, " ");
}

bool WouldReplace(const std::string& picture, const std::string& icon)
{
    std::error_code error;
    // When both files exist, equivalent compares the files themselves, so two different paths to
    // one file count as the same. If either is missing, or exists reports an error, the normalised
    // paths are compared instead.
    if (fs::exists(picture, error) && fs::exists(icon, error)) {
        return fs::equivalent(picture, icon, error);
    }
    return Normalised(picture) == Normalised(icon);
}

ConversionResult ConvertPicture(const std::string& picture, const std::string& icon, std::span<const int> sizes,
                                bool makeFolder)
{
    // Only std::exception is caught; its what() text becomes the whole diagnostic.
    try {
        return Convert(picture, icon, sizes, makeFolder);
    } catch (const std::exception& e) {
        return Failed(e.what());
    }
}

} // namespace cli
