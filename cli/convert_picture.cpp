#include "cli/convert_picture.h"

#include "cli/make_entries.h"

#include <exception>
#include <filesystem>
#include <system_error>
#include <vector>

namespace cli {

namespace {

namespace fs = std::filesystem;

ConversionResult Failed(std::string reason)
{
    return {false, std::move(reason)};
}

std::string WithDetail(std::string reason, const std::string& detail)
{
    if (!detail.empty()) {
        reason += ": " + detail;
    }
    return reason;
}

fs::path Normalised(const std::string& path)
{
    std::error_code error;
    const fs::path absolute = fs::absolute(path, error);
    return (error ? fs::path(path) : absolute).lexically_normal();
}

ConversionResult Convert(const std::string& picture, const std::string& icon, std::span<const int> sizes,
                         bool makeFolder, const convert::IconOptions& options)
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

    const MadeEntries made = MakeIconEntries(picture, sizes, options);
    if (!made.failure.empty()) {
        return Failed(made.failure);
    }

    if (makeFolder) {
        const fs::path folder = fs::path(icon).parent_path();
        if (!folder.empty()) {
            fs::create_directories(folder, error);
            if (error) {
                return Failed("cannot create the folder " + folder.string() + ": " + error.message());
            }
        }
    }
    const icon::IcoSaveResult saved = convert::WriteIconEntries(made.entries, icon);
    if (!saved.written) {
        return Failed(WithDetail("cannot write " + icon, saved.reason));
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
                                bool makeFolder, const convert::IconOptions& options)
{
    try {
        return Convert(picture, icon, sizes, makeFolder, options);
    } catch (const std::exception& e) {
        return Failed(e.what());
    }
}

} // namespace cli
