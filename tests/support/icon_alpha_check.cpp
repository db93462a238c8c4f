/*
 * Compares each icon image's alpha, as PIL reads it, with the AND mask the tests' own parser reads
 * from the same bytes. CheckIconAlphaAgainstMask runs the support script once over all files and
 * parses its output into alpha grids keyed by file index and image offset. It then parses each
 * file itself, matches images to grids by the directory entry's offset, and lets Disagreement
 * compare each image with its grid.
 */
#include "tests/support/file_contents.h"
#include "tests/support/icon_alpha_check.h"

#include "tests/icon/ico_bytes.h"
#include "tests/support/python_script.h"

#include <map>
#include <sstream>
#include <utility>

namespace qvtest {
namespace {

struct Alpha {
    int width = 0, height = 0;
    std::string hex; // two characters per pixel, rows top to bottom
    // hex holds two hex digits per pixel in row-major order, so pixel (x, y) starts at character
    // (y * width + x) * 2.
    std::uint8_t At(int x, int y) const
    {
        return static_cast<std::uint8_t>(
            std::stoi(hex.substr((static_cast<std::size_t>(y) * width + x) * 2, 2), nullptr, 16));
    }
};

// The first pixel whose alpha and mask disagree, described; empty when none does.
std::string Disagreement(const ico_test::IcoImage& image, const Alpha& alpha)
{
    const int width = image.Width(), height = image.XorRows();
    // A size mismatch is reported on its own before any pixel is read, so At never indexes past
    // the end of hex.
    if (alpha.width != width || alpha.height != height ||
        alpha.hex.size() != static_cast<std::size_t>(width) * height * 2)
        return "PIL reads " + std::to_string(alpha.width) + " x " + std::to_string(alpha.height) + ", the file says " +
               std::to_string(width) + " x " + std::to_string(height);
    int wrong = 0;
    std::string first;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const bool opaque = !image.AndBit(x, y);
            const int a = alpha.At(x, y);
            // Opaque needs alpha of exactly 255: an opaque mask bit with alpha 254 disagrees,
            // while a transparent bit with alpha 128 agrees.
            if ((a == 255) != opaque) {
                if (wrong++ == 0)
                    first = "pixel " + std::to_string(x) + "," + std::to_string(y) + ": mask " +
                            (opaque ? "0" : "1") + ", alpha " + std::to_string(a);
            }
        }
    // Every disagreeing pixel is counted, but only the first one is described.
    return wrong == 0 ? std::string() : std::to_string(wrong) + " pixels disagree, first " + first;
}

} // namespace

IconAlphaCheck CheckIconAlphaAgainstMask(const std::vector<std::filesystem::path>& icons)
{
    IconAlphaCheck check;
    // An empty list counts as checked, with no images and no problems.
    if (icons.empty()) {
        check.checked = true;
        return check;
    }
    std::vector<std::string> arguments;
    for (const auto& icon : icons)
        arguments.push_back(icon.string());
    const ScriptRun run = RunSupportScript("pil_icon_alpha.py", arguments);
    if (!run.started) {
        check.problems.push_back("cannot start " + std::string(kPython));
        return check;
    }
    const std::string& output = run.output;
    const int code = run.exitCode;
    if (code != 0) {
        // Exit code 127 is what a shell returns for a command that is not found.
        check.problems.push_back(code == 127 ? std::string(kPython) + " is not installed"
                                             : "PIL is not usable (exit " + std::to_string(code) + "): " +
                                                   output.substr(0, 200));
        return check;
    }
    // From here on the check counts as run, even if every file then fails.
    check.checked = true;

    // Per file, the alpha of each image by its offset; or why PIL refused the file.
    std::map<std::size_t, std::map<std::uint32_t, Alpha>> read;
    std::map<std::size_t, std::string> refused;
    std::istringstream lines(output);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream head(line);
        std::size_t number = 0;
        std::string second;
        // Each line starts with the file's index, followed either by "refused" and the reason, or
        // by an image offset, width and height, with the alpha hex on the next line.
        head >> number >> second;
        if (second == "refused") {
            std::getline(head, refused[number]);
            continue;
        }
        Alpha alpha;
        head >> alpha.width >> alpha.height;
        std::getline(lines, alpha.hex);
        // A repeated offset within one file overwrites the earlier grid.
        read[number][static_cast<std::uint32_t>(std::stoul(second))] = std::move(alpha);
    }

    for (std::size_t i = 0; i < icons.size(); ++i) {
        const std::string name = icons[i].string();
        if (refused.count(i) != 0) {
            check.problems.push_back(name + ": PIL refuses it:" + refused[i]);
            continue;
        }
        const ico_test::IcoFile file = ico_test::ParseIco(qvtest::ReadFileBytes(icons[i]));
        if (!file.error.empty()) {
            check.problems.push_back(name + ": " + file.error);
            continue;
        }
        for (const ico_test::IcoImage& image : file.images) {
            // read[i] creates an empty map for a file that has no lines, so each of its images is
            // reported as missing.
            const auto found = read[i].find(image.entry.dwImageOffset);
            if (found == read[i].end()) {
                check.problems.push_back(name + ": PIL has no image at offset " +
                                         std::to_string(image.entry.dwImageOffset));
                continue;
            }
            // Counts only the images PIL read, whether they agree or not.
            ++check.images;
            if (const std::string why = Disagreement(image, found->second); !why.empty())
                check.problems.push_back(name + ", " + std::to_string(image.Width()) + " px: " + why);
        }
    }
    return check;
}

} // namespace qvtest
