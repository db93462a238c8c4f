/*
 * Returns the absolute, lexically normalised path of an argument that passes both picture checks,
 * and nothing for any other argument, including one whose absolute path cannot be formed.
 */
#include "app/command_line_picture.h"

#include "picture/picture_loader.h"

#include <filesystem>
#include <system_error>

namespace app {

std::optional<std::string> CommandLinePicture(const std::string& argument)
{
    if (argument.empty() || !picture::HasPictureReader(argument) || picture::PictureFileProblem(argument)) {
        return std::nullopt;
    }
    std::error_code error;
    const std::filesystem::path full = std::filesystem::absolute(argument, error);
    if (error) {
        return std::nullopt;
    }
    return full.lexically_normal().string();
}

} // namespace app
