/*
 * Times a large TIFF made into a 48-pixel icon. A photo-like PPM is written and turned by
 * ImageMagick into an LZW TIFF; then the converter, ImageMagick and, where present, Pillow take
 * turns on it. With kRuns at three, the programs are compared by best times rather than by
 * medians. The order of the commands vector fixes the indices that ReportRuns and the ratios read:
 * converter 0, ImageMagick 1, Pillow 2.
 */
#include "bench/tiff_bench.h"

#include "bench/bench_inputs.h"
#include "bench/child_process.h"
#include "bench/turns.h"

#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

namespace bench {

namespace {

namespace fs = std::filesystem;

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;
constexpr int kIconSize = 48;
// Each program takes about a second or more on 24 megapixels.
constexpr int kRuns = 3;

constexpr const char* kMagick = "/usr/bin/convert";

// Pillow's nearest to the converter's default: Lanczos (after Pillow's own
// reduction by a whole factor, as thumbnail does), fitted and centred on a
// transparent square.
constexpr const char* kPilScript = R"(
import sys
from PIL import Image
source, size, target = sys.argv[1], int(sys.argv[2]), sys.argv[3]
picture = Image.open(source)
picture.thumbnail((size, size), getattr(Image, 'Resampling', Image).LANCZOS)
canvas = Image.new('RGBA', (size, size), (0, 0, 0, 0))
canvas.paste(picture.convert('RGBA'), ((size - picture.width) // 2, (size - picture.height) // 2))
canvas.save(target, sizes=[(size, size)])
)";

} // namespace

void TimeTiff(const fs::path& converter, const fs::path& folder, const TiffComparers& comparers)
{
    // ImageMagick makes the TIFF, so without it nothing here can run.
    if (!comparers.magick) {
        std::cout << "\nImageMagick (" << kMagick << "), which makes the TIFF, is not installed: TIFF not timed\n";
        return;
    }
    const std::string name = "photo-" + std::to_string(kWidth) + "x" + std::to_string(kHeight);
    const fs::path source = folder / (name + ".ppm");
    const fs::path tiff = folder / (name + ".tif");
    WritePhotoPpm(source, kWidth, kHeight);
    const ChildRun made = RunChild({kMagick, source.string(), "-depth", "8", "-compress", "LZW", tiff.string()});
    // The PPM is only an intermediate and is removed whether or not the TIFF was made.
    fs::remove(source);
    if (!made.ok) {
        std::cerr << "convert_bench: ImageMagick could not make " << tiff << "\n";
        return;
    }
    std::cout << "\n" << tiff.filename().string() << " (" << fs::file_size(tiff) / 1024
              << " KiB, 8-bit RGB, LZW with horizontal differencing, made by ImageMagick) to " << kIconSize << " px\n";

    const std::string size = std::to_string(kIconSize);
    // ImageMagick fits 6000 x 4000 into 48 x 48 as 48 x 32, and -extent pads that to 48 x 48,
    // centred on a transparent background; the Pillow script does the same by pasting at (0, 8).
    std::vector<std::vector<std::string>> commands = {
        {converter.string(), "-q", "-s", size, "-o", (folder / "tiff.ico").string(), tiff.string()},
        {kMagick, tiff.string(), "-resize", size + "x" + size, "-background", "none", "-gravity", "center",
         "-extent", size + "x" + size, (folder / "tiff-magick.ico").string()}};
    if (comparers.pil) {
        commands.push_back({"/usr/bin/python3", "-c", kPilScript, tiff.string(), size,
                            (folder / "tiff-pil.ico").string()});
    }
    const std::vector<Runs> runs = TakingTurns(commands, kRuns);
    ReportRuns("qvtarvel-convert -s " + size, runs[0]);
    ReportRuns("ImageMagick -resize " + size + "x" + size + " -extent", runs[1]);
    if (comparers.pil) {
        ReportRuns("Pillow thumbnail (Lanczos), saved as .ico", runs[2]);
    }
    char line[160];
    // ImageMagick's best time over ours, so a value above 1 means the converter is faster: 2.4 s
    // against 1.2 s prints 2.00.
    std::snprintf(line, sizeof line, "  qvtarvel-convert against ImageMagick: %.2f x as fast", runs[1].Best() / runs[0].Best());
    std::cout << line;
    if (comparers.pil) {
        std::snprintf(line, sizeof line, ", against Pillow: %.2f x (best times)", runs[2].Best() / runs[0].Best());
        std::cout << line;
    }
    std::cout << "\n";
}

} // namespace bench
