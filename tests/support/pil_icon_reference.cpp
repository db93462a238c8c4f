#include "tests/support/pil_icon_reference.h"

#include <cstdio>
#include <sstream>
#include <sys/wait.h>

namespace qvtest {

namespace {

// The Debian interpreter on purpose: another python3 earlier on PATH may lack PIL.
constexpr const char* kPython = "/usr/bin/python3";
const std::filesystem::path kScript = std::filesystem::path(QV_SOURCE_DIR) / "tests/support/pil_icon_reference.py";

std::string ShellQuoted(const std::string& text)
{
    std::string quoted = "'";
    for (char c : text) {
        if (c == '\'')
            quoted += "'\\''";
        else
            quoted += c;
    }
    return quoted + "'";
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

bool ParseImage(const std::string& output, PilIconImage& image)
{
    std::istringstream lines(output);
    std::string line;
    if (!std::getline(lines, line))
        return false;
    std::istringstream size(line);
    if (!(size >> image.width >> image.height) || image.width <= 0 || image.height <= 0)
        return false;
    const std::size_t rowChars = static_cast<std::size_t>(image.width) * 8;
    image.rgba.clear();
    image.rgba.reserve(rowChars / 2 * image.height);
    for (int y = 0; y < image.height; ++y) {
        if (!std::getline(lines, line) || line.size() != rowChars)
            return false;
        for (std::size_t i = 0; i < rowChars; i += 2) {
            const int high = HexDigit(line[i]);
            const int low = HexDigit(line[i + 1]);
            if (high < 0 || low < 0)
                return false;
            image.rgba.push_back(static_cast<std::uint8_t>(high * 16 + low));
        }
    }
    return true;
}

} // namespace

std::uint32_t PilIconImage::ColorAt(int x, int y) const
{
    const std::size_t at = (static_cast<std::size_t>(y) * width + x) * 4;
    return rgba[at] | (rgba[at + 1] << 8) | (rgba[at + 2] << 16);
}

std::uint8_t PilIconImage::AlphaAt(int x, int y) const
{
    return rgba[(static_cast<std::size_t>(y) * width + x) * 4 + 3];
}

PilIconImage DecodeIconImageWithPil(const std::filesystem::path& file, std::uint32_t imageOffset)
{
    PilIconImage image;
    const std::string command = std::string(kPython) + " " + ShellQuoted(kScript.string()) + " " +
                                ShellQuoted(file.string()) + " " + std::to_string(imageOffset) + " 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) {
        image.message = "cannot start " + std::string(kPython);
        return image;
    }
    std::string output;
    char buffer[65536];
    std::size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        output.append(buffer, got);
    const int status = pclose(pipe);
    const int code = (status != -1 && WIFEXITED(status)) ? WEXITSTATUS(status) : -1;

    while (!output.empty() && (output.back() == '\n' || output.back() == '\r'))
        output.pop_back();
    if (code == 0 && ParseImage(output, image)) {
        image.status = PilIconImage::Status::Decoded;
    } else if (code == 2) {
        image.status = PilIconImage::Status::Refused;
        image.message = output;
    } else if (code == 3) {
        image.message = output;
    } else if (code == 127) {
        image.message = std::string(kPython) + " is not installed";
    } else {
        image.status = PilIconImage::Status::Broken;
        image.message = "reference helper failed (exit " + std::to_string(code) + "): " + output.substr(0, 200);
    }
    return image;
}

} // namespace qvtest
