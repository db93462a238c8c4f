#include "tests/support/pil_reference.h"

#include <cstdio>
#include <sstream>
#include <sys/wait.h>

namespace qvtest {

namespace {

// The Debian interpreter on purpose: another python3 earlier on PATH may lack PIL.
constexpr const char* kPython = "/usr/bin/python3";
const std::filesystem::path kScript = std::filesystem::path(QV_SOURCE_DIR) / "tests/support/pil_reference.py";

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

bool ParsePicture(const std::string& output, PilPicture& picture)
{
    std::istringstream lines(output);
    std::string line;
    if (!std::getline(lines, line))
        return false;
    std::istringstream size(line);
    if (!(size >> picture.width >> picture.height) || picture.width <= 0 || picture.height <= 0)
        return false;
    const std::size_t rowChars = static_cast<std::size_t>(picture.width) * 6;
    picture.rgb.clear();
    picture.rgb.reserve(rowChars / 2 * picture.height);
    for (int y = 0; y < picture.height; ++y) {
        if (!std::getline(lines, line) || line.size() != rowChars)
            return false;
        for (std::size_t i = 0; i < rowChars; i += 2) {
            const int high = HexDigit(line[i]);
            const int low = HexDigit(line[i + 1]);
            if (high < 0 || low < 0)
                return false;
            picture.rgb.push_back(static_cast<std::uint8_t>(high * 16 + low));
        }
    }
    return true;
}

} // namespace

std::uint32_t PilPicture::ColorAt(int x, int y) const
{
    const std::size_t at = (static_cast<std::size_t>(y) * width + x) * 3;
    return rgb[at] | (rgb[at + 1] << 8) | (rgb[at + 2] << 16);
}

PilPicture DecodeWithPil(const std::filesystem::path& file)
{
    PilPicture picture;
    const std::string command =
        std::string(kPython) + " " + ShellQuoted(kScript.string()) + " " + ShellQuoted(file.string()) + " 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) {
        picture.message = "cannot start " + std::string(kPython);
        return picture;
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
    if (code == 0 && ParsePicture(output, picture)) {
        picture.status = PilPicture::Status::Decoded;
    } else if (code == 2) {
        picture.status = PilPicture::Status::Refused;
        picture.message = output;
    } else if (code == 3) {
        picture.message = output;
    } else if (code == 127) {
        picture.message = std::string(kPython) + " is not installed";
    } else {
        picture.status = PilPicture::Status::Broken;
        picture.message = "reference helper failed (exit " + std::to_string(code) + "): " + output.substr(0, 200);
    }
    return picture;
}

} // namespace qvtest
