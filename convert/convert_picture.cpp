#include "convert/convert_picture.h"

#include "convert/make_entries.h"
#include "icon/ico_file.h"
#include "picture/picture_loader.h"
#include "platform/diagnostic.h"

#include <algorithm>
#include <filesystem>
#include <iterator>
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

// The picture that gives `size` its image instead of the main one; null for none.
const SizePicture* SizePictureFor(std::span<const SizePicture> sizePictures, int size)
{
    const auto found =
        std::find_if(sizePictures.begin(), sizePictures.end(), [size](const SizePicture& p) { return p.size == size; });
    return found == sizePictures.end() ? nullptr : &*found;
}

// How a size picture is named in a reason that follows the main picture's name.
std::string SizePictureName(const SizePicture& given)
{
    return "its " + std::to_string(given.size) + "-pixel picture " + (given.picture.empty() ? "''" : given.picture);
}

// The entries of every size in the order of `sizes`, with what is said of each picture.
struct MadeIcon {
    std::vector<IconEntry> entries;
    PictureNotes notes;
    std::vector<SizePictureNotes> sizePictureNotes;
};

// The main picture is read once for the sizes it gives, each size picture
// for its own size alone, exactly as when it is converted by itself at that
// size: so each picture is made in the way its own default rule chooses.
platform::Expected<MadeIcon> MakeIcon(const std::string& picture, std::span<const int> sizes,
                                      std::span<const SizePicture> sizePictures, const convert::IconOptions& options)
{
    std::vector<int> ownSizes;
    std::copy_if(sizes.begin(), sizes.end(), std::back_inserter(ownSizes),
                 [&](int size) { return SizePictureFor(sizePictures, size) == nullptr; });
    MadeIcon icon;
    std::vector<IconEntry> own;
    if (!ownSizes.empty()) {
        platform::Expected<PictureIcon> made = MakePictureIcon(picture, ownSizes, options);
        if (!made) {
            return platform::Failure{made.Diagnostic()};
        }
        own = std::move(made->entries);
        icon.notes = std::move(made->notes);
    }
    std::size_t nextOwn = 0;
    for (const int size : sizes) {
        const SizePicture* const given = SizePictureFor(sizePictures, size);
        if (given == nullptr) {
            icon.entries.push_back(std::move(own[nextOwn++]));
            continue;
        }
        if (const std::optional<std::string> problem = PictureProblem(given->picture)) {
            return platform::Failure{platform::Explained(SizePictureName(*given), *problem)};
        }
        const int oneSize[] = {size};
        platform::Expected<PictureIcon> made = MakePictureIcon(given->picture, oneSize, options);
        if (!made) {
            return platform::Failure{platform::Explained(SizePictureName(*given), made.Diagnostic())};
        }
        icon.entries.push_back(std::move(made->entries.front()));
        if (!made->notes.Empty()) {
            icon.sizePictureNotes.push_back({given->picture, std::move(made->notes)});
        }
    }
    return icon;
}

PendingIcon Write(const std::string& picture, const std::string& icon, std::span<const int> sizes, bool makeFolder,
                  const convert::IconOptions& options, std::span<const SizePicture> sizePictures)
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
    for (const SizePicture& given : sizePictures) {
        if (WouldReplace(given.picture, icon)) {
            return platform::Failure{"its icon " + icon + " would replace " + SizePictureName(given) +
                                     "; choose another output"};
        }
    }

    platform::Expected<MadeIcon> made = MakeIcon(picture, sizes, sizePictures, options);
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
    return WrittenIcon{std::move(file), std::move(made->notes), std::move(made->sizePictureNotes)};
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
                      bool makeFolder, const convert::IconOptions& options, std::span<const SizePicture> sizePictures)
{
    // The one place where running out of memory ends a picture, whichever
    // step it hit: everything the picture held is freed on the way here.
    try {
        return Write(picture, icon, sizes, makeFolder, options, sizePictures);
    } catch (const std::bad_alloc&) {
        return platform::Failure{"not enough memory to convert it"};
    }
}

platform::Expected<IconInMemory> IconBytes(const std::string& picture, std::span<const int> sizes,
                                           const convert::IconOptions& options,
                                           std::span<const SizePicture> sizePictures)
{
    try {
        if (std::optional<std::string> problem = PictureProblem(picture)) {
            return platform::Failure{std::move(*problem)};
        }
        platform::Expected<MadeIcon> made = MakeIcon(picture, sizes, sizePictures, options);
        if (!made) {
            return platform::Failure{made.Diagnostic()};
        }
        platform::TMemoryStream icon;
        if (const platform::Outcome failed = icon::WriteIcoFile(icon, made->entries)) {
            return *failed;
        }
        return IconInMemory{icon.Bytes(), std::move(made->notes), std::move(made->sizePictureNotes)};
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
