// qvtarvel-convert: the command-line converter. For now it reads one picture
// and prints its size and pixel format.

#include "cli/format_name.h"
#include "picture/raster_bitmap.h"

#include <exception>
#include <filesystem>
#include <iostream>
#include <string>
#include <string_view>
#include <system_error>

namespace {

constexpr std::string_view kProgram = "qvtarvel-convert";

constexpr std::string_view kUsage = "usage: qvtarvel-convert PICTURE\n";

int Fail(const std::string& picture, std::string_view reason)
{
    std::cerr << kProgram << ": " << picture << ": " << reason << '\n';
    return 1;
}

// Prints the picture's size and pixel format; 0 on success, 1 with a message on stderr otherwise.
int Describe(const std::string& path)
{
    std::error_code error;
    const auto status = std::filesystem::status(path, error);
    if (status.type() == std::filesystem::file_type::not_found) {
        return Fail(path, "no such file");
    }
    if (error) {
        return Fail(path, error.message());
    }
    if (std::filesystem::is_directory(status)) {
        return Fail(path, "is a folder");
    }

    picture::TRasterBitmap bitmap;
    bitmap.LoadFromFile(path);
    if (bitmap.IsEmpty()) {
        std::string reason = "cannot read as a BMP picture";
        if (!bitmap.Diagnostic().empty()) {
            reason += ": " + bitmap.Diagnostic();
        }
        return Fail(path, reason);
    }
    std::cout << path << ": " << bitmap.Width() << " x " << bitmap.Height() << ", "
              << cli::RasterFormatName(bitmap.GetPixelFormat()) << '\n';
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 2 && (std::string_view(argv[1]) == "-h" || std::string_view(argv[1]) == "--help")) {
        std::cout << kUsage << "Reads PICTURE (a BMP file) and prints its size and pixel format.\n";
        return 0;
    }
    if (argc != 2) {
        std::cerr << kUsage;
        return 2;
    }
    try {
        return Describe(argv[1]);
    } catch (const std::exception& e) {
        return Fail(argv[1], e.what());
    }
}
