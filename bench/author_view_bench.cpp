/*
 * Measures what honouring EXIF orientation and an embedded colour profile costs. It writes 6000 x
 * 4000 JPEGs into the given folder and builds converter command lines that shrink each one to a
 * 48-pixel icon. Pairs of commands go to TakingTurns, which runs them alternately kRuns times.
 * Compare reports both runs and the ratio of their best times, and the verdicts of all comparisons
 * are combined into the result.
 */
#include "bench/author_view_bench.h"

#include "bench/bench_inputs.h"
#include "bench/turns.h"

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

namespace bench {

namespace {

namespace fs = std::filesystem;

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;
constexpr int kQuality = 90;
constexpr int kIconSize = 48;
constexpr double kMaxRatio = 1.10;
constexpr int kRuns = 7;

constexpr const char* kAdobeRgb = "/usr/share/color/icc/colord/AdobeRGB1998.icc";

// A missing or unreadable file gives an empty vector, which TimeAuthorView takes to mean the
// profile is absent.
std::vector<std::uint8_t> FileBytes(const char* path)
{
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// The two commands timed in turns, and whether the first stays within kMaxRatio of the second.
bool Compare(const std::string& what, const std::string& baseline, std::vector<std::string> measured,
             std::vector<std::string> reference)
{
    const std::vector<Runs> runs = TakingTurns({measured, reference}, kRuns);
    ReportRuns(what, runs[0]);
    ReportRuns(baseline, runs[1]);
    // Best times of 1.05 s and 1.00 s give 1.05, within kMaxRatio; 1.12 s against 1.00 s would
    // miss.
    const double ratio = runs[0].Best() / runs[1].Best();
    // A failed command makes the target missed, whatever the times.
    const bool met = runs[0].ok && runs[1].ok && ratio <= kMaxRatio;
    // A fixed buffer; snprintf cuts a longer line short instead of writing past it.
    char line[160];
    std::snprintf(line, sizeof line, "  best: %.3f x (medians %.3f)  target (at most %.2f x): %s\n", ratio,
                  runs[0].Median() / runs[1].Median(), kMaxRatio, met ? "met" : "MISSED");
    std::cout << line;
    return met;
}

} // namespace

bool TimeAuthorView(const fs::path& converter, const fs::path& folder)
{
    const std::string name = "camera-" + std::to_string(kWidth) + "x" + std::to_string(kHeight);
    const fs::path upright = folder / (name + "-1.jpg");
    const fs::path turned = folder / (name + "-6.jpg");
    WritePhotoJpeg(upright, kWidth, kHeight, kQuality, {.orientation = 1, .iccProfile = {}});
    WritePhotoJpeg(turned, kWidth, kHeight, kQuality, {.orientation = 6, .iccProfile = {}});
    const std::string size = std::to_string(kIconSize);
    const auto command = [&](const fs::path& picture, std::vector<std::string> options) {
        // Both commands of a pair write the same camera.ico in the folder; the picture comes last,
        // after any extra options.
        std::vector<std::string> line = {converter.string(), "-q", "-s", size, "-o", (folder / "camera.ico").string()};
        line.insert(line.end(), options.begin(), options.end());
        line.push_back(picture.string());
        return line;
    };

    std::cout << "\n" << turned.filename().string() << " (EXIF orientation 6) against " << upright.filename().string()
              << " (orientation 1), to " << kIconSize << " px\n";
    bool met = Compare("orientation 6, the window's way", "orientation 1, the window's way", command(turned, {}),
                       command(upright, {}));
    // Compare comes before && met so it still runs after an earlier miss; with met first, a false
    // would skip the remaining timings.
    met = Compare("orientation 6, -b none", "orientation 1, -b none", command(turned, {"-b", "none"}),
                  command(upright, {"-b", "none"})) &&
          met;

    const std::vector<std::uint8_t> profile = FileBytes(kAdobeRgb);
    if (profile.empty()) {
        std::cout << "\n" << kAdobeRgb << " (package colord-data) is not installed: the profile not timed\n";
        return met;
    }
    const fs::path managed = folder / (name + "-adobe-rgb.jpg");
    // Both of its commands use this one file, so only --no-color-management differs between them.
    WritePhotoJpeg(managed, kWidth, kHeight, kQuality, {.orientation = 0, .iccProfile = profile});
    std::cout << "\n" << managed.filename().string() << " (Adobe RGB profile) to " << kIconSize << " px, -b none\n";
    met = Compare("the profile converted", "--no-color-management", command(managed, {"-b", "none"}),
                  command(managed, {"-b", "none", "--no-color-management"})) &&
          met;
    fs::remove(upright);
    fs::remove(turned);
    fs::remove(managed);
    return met;
}

} // namespace bench
