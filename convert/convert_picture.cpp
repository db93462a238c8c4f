#include "convert/convert_picture.h"

#include "convert/make_entries.h"
#include "picture/picture_loader.h"
#include "platform/diagnostic.h"

#include <exception>
#include <filesystem>
#include <optional>
#include <system_error>
#include <utility>
#include <vector>

namespace convert {

namespace {

namespace fs = std::filesystem;

ConversionResult Failed(std::string reason)
{
    return {false, std::move(reason)};
}

fs::path Normalised(const std::string& path)
{
    std::error_code error;
    const fs::path absolute = fs::absolute(path, error);
    return (error ? fs::path(path) : absolute).lexically_normal();
}

PendingIcon NotWritten(ConversionResult result)
{
    return {std::move(result), nullptr};
}

PendingIcon Write(const std::string& picture, const std::string& icon, std::span<const int> sizes, bool makeFolder,
                  const convert::IconOptions& options)
{
    if (std::optional<std::string> problem = picture::PictureFileProblem(picture)) {
        return NotWritten(Failed(std::move(*problem)));
    }
    std::error_code error;
    if (const fs::file_status target = fs::status(icon, error);
        fs::exists(target) && !fs::is_regular_file(target) && !fs::is_directory(target)) {
        return NotWritten(Failed("cannot write " + icon + ": not a regular file"));
    }
    if (WouldReplace(picture, icon)) {
        return NotWritten(Failed("its icon " + icon + " would replace the picture itself; choose another output"));
    }

    const MadeEntries made = MakeIconEntries(picture, sizes, options);
    if (!made.diagnostic.empty()) {
        return NotWritten(Failed(made.diagnostic));
    }

    if (makeFolder) {
        const fs::path folder = fs::path(icon).parent_path();
        if (!folder.empty()) {
            fs::create_directories(folder, error);
            if (error) {
                return NotWritten(Failed(platform::Explained("cannot create the folder " + folder.string(), error.message())));
            }
        }
    }
    auto file = std::make_unique<platform::TAtomicFileStream>(icon);
    if (!file->IsOpen()) {
        return NotWritten(Failed(platform::Explained("cannot write " + icon, file->Diagnostic())));
    }
    if (const icon::IcoSaveResult saved = convert::WriteIconEntries(made.entries, *file); !saved.written) {
        return NotWritten(Failed(platform::Explained("cannot write " + icon, saved.diagnostic)));
    }
    return {{true, {}}, std::move(file)};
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
    try {
        return Write(picture, icon, sizes, makeFolder, options);
    } catch (const std::exception& e) {
        return NotWritten(Failed(e.what()));
    }
}

ConversionResult CommittedIcon(const platform::TAtomicFileStream& file, const std::string& icon, bool committed)
{
    return committed ? ConversionResult{true, {}} : Failed(platform::Explained("cannot write " + icon, file.Diagnostic()));
}

ConversionResult ConvertPicture(const std::string& picture, const std::string& icon, std::span<const int> sizes,
                                bool makeFolder, const convert::IconOptions& options)
{
    const PendingIcon pending = WriteIcon(picture, icon, sizes, makeFolder, options);
    if (!pending.file) {
        return pending.result;
    }
    return CommittedIcon(*pending.file, icon, pending.file->Commit());
}

} // namespace convert
