#include "convert/convert_picture.h"

#include "convert/make_entries.h"
#include "icon/ico_file.h"
#include "picture/picture_loader.h"
#include "platform/diagnostic.h"

#include <filesystem>
#include <new>
#include <optional>
#include <system_error>
#include <utility>

namespace convert {

namespace {

namespace fs = std::filesystem;

platform::Failure CannotWrite(const std::string& icon, const std::string& reason)
{
    return {platform::Explained("cannot write " + icon, reason)};
}

// An empty argument would read as a missing file with no name at all.
std::optional<std::string> PictureProblem(const std::string& picture)
{
    if (picture.empty()) {
        return "an empty name is no picture";
    }
    return picture::PictureFileProblem(picture);
}

// The folder the icon goes in, made with its missing parents. A symbolic link
// to nothing on the way is named: the system's "file exists" points at no file.
platform::Outcome MakeFolder(const fs::path& folder)
{
    std::error_code error;
    fs::create_directories(folder, error);
    if (!error) {
        return std::nullopt;
    }
    std::string reason = error.message();
    fs::path along;
    for (const fs::path& part : folder) {
        along /= part;
        std::error_code ignored;
        if (fs::is_symlink(fs::symlink_status(along, ignored)) &&
            fs::status(along, ignored).type() == fs::file_type::not_found) {
            reason = along.string() + " is a symbolic link to a missing target";
            break;
        }
    }
    return platform::Failure{platform::Explained("cannot create the folder " + folder.string(), reason)};
}

fs::path Normalised(const std::string& path)
{
    std::error_code error;
    const fs::path absolute = fs::absolute(path, error);
    return (error ? fs::path(path) : absolute).lexically_normal();
}

PendingIcon Write(const std::string& picture, const std::string& icon, std::span<const int> sizes, bool makeFolder,
                  const convert::IconOptions& options)
{
    if (std::optional<std::string> problem = PictureProblem(picture)) {
        return platform::Failure{std::move(*problem)};
    }
    // Known before anything is made; the icon file's own opening checks the rest.
    if (const std::optional<std::string> problem = platform::SpecialFileProblem(icon)) {
        return CannotWrite(icon, *problem);
    }
    if (WouldReplace(picture, icon)) {
        return platform::Failure{"its icon " + icon + " would replace the picture itself; choose another output"};
    }

    platform::Expected<PictureIcon> made = MakePictureIcon(picture, sizes, options);
    if (!made) {
        return platform::Failure{made.Diagnostic()};
    }

    if (makeFolder) {
        const fs::path folder = fs::path(icon).parent_path();
        if (!folder.empty()) {
            if (platform::Outcome failed = MakeFolder(folder)) {
                return std::move(*failed);
            }
        }
    }
    auto file = std::make_unique<platform::TAtomicFileStream>(icon);
    if (!file->IsOpen()) {
        return CannotWrite(icon, file->Diagnostic());
    }
    if (const platform::Outcome failed = convert::WriteIconEntries(made->entries, *file)) {
        return CannotWrite(icon, failed->diagnostic);
    }
    return WrittenIcon{std::move(file), std::move(made->notes)};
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

PendingIcon WriteIcon(const std::string& picture, const std::string& icon, std::span<const int> sizes,
                      bool makeFolder, const convert::IconOptions& options)
{
    // The one place where running out of memory ends a picture, whichever
    // step it hit: everything the picture held is freed on the way here.
    try {
        return Write(picture, icon, sizes, makeFolder, options);
    } catch (const std::bad_alloc&) {
        return platform::Failure{"not enough memory to convert it"};
    }
}

platform::Expected<IconInMemory> IconBytes(const std::string& picture, std::span<const int> sizes,
                                           const convert::IconOptions& options)
{
    try {
        if (std::optional<std::string> problem = PictureProblem(picture)) {
            return platform::Failure{std::move(*problem)};
        }
        platform::Expected<PictureIcon> made = MakePictureIcon(picture, sizes, options);
        if (!made) {
            return platform::Failure{made.Diagnostic()};
        }
        platform::TMemoryStream icon;
        if (const platform::Outcome failed = icon::WriteIcoFile(icon, made->entries)) {
            return *failed;
        }
        return IconInMemory{icon.Bytes(), std::move(made->notes)};
    } catch (const std::bad_alloc&) {
        return platform::Failure{"not enough memory to convert it"};
    }
}

ConversionResult CommittedIcon(const std::string& icon, const platform::Outcome& commit)
{
    if (commit) {
        return CannotWrite(icon, commit->diagnostic);
    }
    return std::nullopt;
}

ConversionResult ConvertPicture(const std::string& picture, const std::string& icon, std::span<const int> sizes,
                                bool makeFolder, const convert::IconOptions& options)
{
    const PendingIcon pending = WriteIcon(picture, icon, sizes, makeFolder, options);
    if (!pending) {
        return platform::Failure{pending.Diagnostic()};
    }
    platform::TAtomicFileStream& file = *pending->file;
    return CommittedIcon(icon, file.Commit() ? platform::Outcome{} : platform::Failure{file.Diagnostic()});
}

} // namespace convert
