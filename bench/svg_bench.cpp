/*
 * Times the converter on SVG input: first the start-up cost on a 16 x 16 JPEG, PNG and SVG beside
 * /bin/true, then a generated logo made into a four-size icon against rsvg-convert drawing 256
 * pixels. Every measurement goes through the local TakingTurns, so each command runs kRuns times
 * interleaved with the others, and ReportRuns prints the results in the order the commands were
 * given. Only the logo comparison decides the returned target.
 */
#include "bench/svg_bench.h"

#include "bench/bench_inputs.h"
#include "bench/child_process.h"
#include "bench/svg_logo.h"
#include "bench/turns.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include <unistd.h>

namespace bench {

namespace {

namespace fs = std::filesystem;

// The logo target: our median for four sizes divided by rsvg-convert's for 256 alone; 0.30 s
// against 0.24 s gives 1.25, which meets it.
constexpr double kMaxRatioToRsvg = 1.5;
// Odd, so the median is one run.
constexpr int kRuns = 11;

// Fixes the run count at kRuns for this file; the one-argument calls below resolve here, while the
// qualified call reaches the two-argument version.
std::vector<Runs> TakingTurns(const std::vector<std::vector<std::string>>& commands)
{
    return bench::TakingTurns(commands, kRuns);
}

// A 16-pixel icon of a 16 x 16 picture of each kind: little more than starting
// the converter and what its reader loads.
void TimeStartUp(const fs::path& converter, const fs::path& folder)
{
    const fs::path jpeg = folder / "tiny.jpg";
    const fs::path png = folder / "tiny.png";
    const fs::path svg = folder / "tiny.svg";
    WritePhotoJpeg(jpeg, 16, 16, 90);
    WritePhotoPng(png, 16, 16);
    std::ofstream(svg, std::ios::binary) << "<svg xmlns='http://www.w3.org/2000/svg' width='16' height='16'>"
                                             "<circle cx='8' cy='8' r='6' fill='#2a5298'/></svg>\n";
    const fs::path out = folder / "tiny.ico";
    const auto convert = [&](const fs::path& picture) {
        return std::vector<std::string>{converter.string(), "-q", "-s", "16", "-o", out.string(), picture.string()};
    };
    // /bin/true times a bare process start, so each converter figure beside it shows what reading
    // that format adds; the results are indexed in this order.
    const std::vector<Runs> runs = TakingTurns({{"/bin/true"}, convert(jpeg), convert(png), convert(svg)});
    std::cout << "\nstart-up: a 16 x 16 picture to 16 px (only the SVG loads the module and librsvg)\n";
    ReportRuns("/bin/true", runs[0]);
    ReportRuns("qvtarvel-convert tiny.jpg", runs[1]);
    ReportRuns("qvtarvel-convert tiny.png", runs[2]);
    ReportRuns("qvtarvel-convert tiny.svg", runs[3]);
}

} // namespace

bool TimeSvg(const fs::path& converter, const fs::path& folder)
{
    TimeStartUp(converter, folder);

    const fs::path logo = folder / "logo.svg";
    const int paths = WriteSvgLogo(logo);
    std::cout << "\n" << logo.filename().string() << " (" << fs::file_size(logo) / 1024 << " KiB, " << paths
              << " paths, six gradients, a clip path) to 16/32/48/256 px\n";
    const char* const rsvg = "/usr/bin/rsvg-convert";
    const std::vector<std::string> ours = {converter.string(), "-q", "-s", "16", "-s", "32", "-s", "48",
                                           "-s", "256", "-o", (folder / "logo.ico").string(), logo.string()};
    if (::access(rsvg, X_OK) != 0) {
        ReportRuns("qvtarvel-convert 16/32/48/256 px", TakingTurns({ours})[0]);
        std::cout << "  rsvg-convert (" << rsvg << ") is not installed: not compared\n";
        return true;
    }
    const std::vector<std::string> theirs = {rsvg, "-w", "256", "-h", "256", logo.string(),
                                             "-o", (folder / "logo.png").string()};
    const std::vector<Runs> runs = TakingTurns({ours, theirs});
    ReportRuns("qvtarvel-convert 16/32/48/256 px", runs[0]);
    ReportRuns("rsvg-convert -w 256 -h 256 (256 alone)", runs[1]);
    const double ratio = runs[0].Median() / runs[1].Median();
    // The target also needs every run of both programs to have succeeded; a failed run misses it
    // whatever the ratio.
    const bool met = runs[0].ok && runs[1].ok && ratio <= kMaxRatioToRsvg;
    char line[120];
    std::snprintf(line, sizeof line, "  medians: %.3f x rsvg-convert  target (at most %.1f): %s\n", ratio,
                  kMaxRatioToRsvg, met ? "met" : "MISSED");
    std::cout << line;
    return met;
}

} // namespace bench
