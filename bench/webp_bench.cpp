/*
 * Times the converter turning a 4000 x 3000 lossy WebP into a 48-pixel icon, against dwebp
 * decoding the same file. cwebp first encodes the generated photo-like PPM into the WebP. Three
 * commands then take turns for nine runs: the converter, dwebp scaled to the working size, and
 * dwebp's full decode. The converter's best time is compared with the scaled decode's best, and
 * its peak memory with a limit. The result says whether the target held.
 */
#include "bench/webp_bench.h"

#include "bench/bench_inputs.h"
#include "bench/child_process.h"
#include "bench/turns.h"

#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include <unistd.h>

namespace bench {

namespace {

namespace fs = std::filesystem;

constexpr int kWidth = 4000;
constexpr int kHeight = 3000;
constexpr int kQuality = 80;
constexpr int kIconSize = 48;
// The converter asks libwebp for 3 x the fitted size (48 x 36 here) and scales
// that down by Lanczos, so dwebp decoding to this size is the least it can cost.
constexpr int kWorkingWidth = 3 * kIconSize;
// Multiplying before dividing keeps the integer result exact: 144 * 3000 / 4000 = 108. Dividing
// kHeight by kWidth first would give 0.
constexpr int kWorkingHeight = 3 * kIconSize * kHeight / kWidth;

constexpr double kMaxRatioToScaledDecode = 1.2;
constexpr double kMaxPeakMiB = 16.0;
constexpr int kRuns = 9;

constexpr const char* kCwebp = "/usr/bin/cwebp";
constexpr const char* kDwebp = "/usr/bin/dwebp";

} // namespace

bool TimeWebp(const fs::path& converter, const fs::path& folder)
{
    if (::access(kCwebp, X_OK) != 0 || ::access(kDwebp, X_OK) != 0) {
        std::cout << "\ncwebp or dwebp (package webp) is not installed: WebP not timed\n";
        // Returning true keeps a machine without these tools from failing the benchmark.
        return true;
    }
    const std::string name = "photo-" + std::to_string(kWidth) + "x" + std::to_string(kHeight);
    const fs::path source = folder / (name + ".ppm");
    const fs::path webp = folder / (name + ".webp");
    WritePhotoPpm(source, kWidth, kHeight);
    const ChildRun encoded =
        RunChild({kCwebp, "-quiet", "-q", std::to_string(kQuality), source.string(), "-o", webp.string()});
    // The PPM is only cwebp's input, so it is removed before the result is checked, whether or not
    // encoding worked.
    fs::remove(source);
    if (!encoded.ok) {
        std::cerr << "convert_bench: cwebp could not make " << webp << "\n";
        return false;
    }
    std::cout << "\n" << webp.filename().string() << " (" << fs::file_size(webp) / 1024 << " KiB, lossy, cwebp -q "
              << kQuality << ") to " << kIconSize << " px (Lanczos 3, its own transparency)\n";

    const std::string working[] = {std::to_string(kWorkingWidth), std::to_string(kWorkingHeight)};
    const std::vector<Runs> runs =
        TakingTurns({{converter.string(), "-q", "-s", std::to_string(kIconSize), "-o", (folder / "webp.ico").string(),
                      webp.string()},
                     {kDwebp, "-ppm", "-resize", working[0], working[1], webp.string(), "-o", "/dev/null"},
                     {kDwebp, "-ppm", webp.string(), "-o", "/dev/null"}},
                    kRuns);
    // The results come back in the order the commands were given.
    const Runs& ours = runs[0];
    const Runs& scaled = runs[1];
    ReportRuns("qvtarvel-convert -s " + std::to_string(kIconSize), ours);
    ReportRuns("floor: dwebp -ppm -resize " + working[0] + " " + working[1], scaled);
    ReportRuns("(dwebp -ppm, the full decode)", runs[2]);

    // Best times: for example, 0.060 s against 0.050 s gives 1.2, which is exactly the limit and
    // still met.
    const double ratio = ours.Best() / scaled.Best();
    // A failed run of either command misses the target. Only the converter's peak memory is
    // limited.
    const bool met = ours.ok && scaled.ok && ratio <= kMaxRatioToScaledDecode && ours.peakMiB <= kMaxPeakMiB;
    char line[200];
    std::snprintf(line, sizeof line, "  best: %.3f x the floor (medians %.3f)  target (at most %.1f x, %.0f MiB): %s\n",
                  ratio, ours.Median() / scaled.Median(), kMaxRatioToScaledDecode, kMaxPeakMiB,
                  met ? "met" : "MISSED");
    std::cout << line;
    return met;
}

} // namespace bench
