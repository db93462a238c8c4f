/*
 * Runs a PIL helper script and turns what it prints into a PilImage. RunSupportScript supplies the
 * exit code and text, and RunPilScript maps the exit code to a status. For exit 0, ParsePixels
 * reads a "W H" line and then one hex line per row. ColorAt and AlphaAt index the resulting
 * pixels.
 */
#include "tests/support/pil_reference.h"

#include "tests/support/python_script.h"

#include <sstream>

namespace qvtest {

namespace {

// Only lower-case hex digits are accepted; 'A' gives -1 and fails the parse.
int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

bool ParsePixels(const std::string& output, PilImage& picture)
{
    std::istringstream lines(output);
    std::string line;
    if (!std::getline(lines, line))
        return false;
    std::istringstream size(line);
    if (!(size >> picture.width >> picture.height) || picture.width <= 0 || picture.height <= 0)
        return false;
    // Two hex characters per byte: a row 2 pixels wide with 4 channels is 16 characters, and a row
    // of any other length fails.
    const std::size_t rowChars = static_cast<std::size_t>(picture.width) * picture.channels * 2;
    picture.pixels.clear();
    picture.pixels.reserve(rowChars / 2 * picture.height);
    for (int y = 0; y < picture.height; ++y) {
        if (!std::getline(lines, line) || line.size() != rowChars)
            return false;
        for (std::size_t i = 0; i < rowChars; i += 2) {
            const int high = HexDigit(line[i]);
            const int low = HexDigit(line[i + 1]);
            if (high < 0 || low < 0)
                return false;
            picture.pixels.push_back(static_cast<std::uint8_t>(high * 16 + low));
        }
    }
    return true;
}

} // namespace

std::uint32_t PilImage::ColorAt(int x, int y) const
{
    const std::size_t at = (static_cast<std::size_t>(y) * width + x) * channels;
    return pixels[at] | (pixels[at + 1] << 8) | (pixels[at + 2] << 16);
}

std::uint8_t PilImage::AlphaAt(int x, int y) const
{
    if (channels < 4)
        return 255;
    return pixels[(static_cast<std::size_t>(y) * width + x) * channels + 3];
}

PilImage RunPilScript(const std::string& script, const std::vector<std::string>& arguments, int channels)
{
    PilImage picture;
    picture.channels = channels;
    ScriptRun run = RunSupportScript(script, arguments);
    if (!run.started) {
        picture.message = "cannot start " + std::string(kPython);
        return picture;
    }
    std::string& output = run.output;
    const int code = run.exitCode;

    // Trailing newlines are dropped so that a refusal reason is stored without them.
    while (!output.empty() && (output.back() == '\n' || output.back() == '\r'))
        output.pop_back();
    // Exit 0 with output that does not parse falls through to the last branch and counts as
    // Broken.
    if (code == 0 && ParsePixels(output, picture)) {
        picture.status = PilImage::Status::Decoded;
    } else if (code == 2) {
        picture.status = PilImage::Status::Refused;
        picture.message = output;
    } else if (code == 3) {
        // Exit 3 leaves the status Unavailable.
        picture.message = output;
    } else if (code == 127) {
        picture.message = std::string(kPython) + " is not installed";
    } else {
        picture.status = PilImage::Status::Broken;
        picture.message = "reference helper failed (exit " + std::to_string(code) + "): " + output.substr(0, 200);
    }
    return picture;
}

PilPicture DecodeWithPil(const std::filesystem::path& file)
{
    return RunPilScript("pil_reference.py", {file.string()}, 3);
}

} // namespace qvtest
