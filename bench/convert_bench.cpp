// Times the command-line converter on large pictures against the least that a
// full decode of the same JPEG costs (libjpeg decoding every row into a buffer
// of one row, as djpeg does, timed in this run), and against ImageMagick and
// Python's PIL doing the same job where they are installed: nearest
// neighbour, centred on white, white transparent, written as .ico. Prints the
// best wall time of several runs, the ratios, and each program's peak resident
// memory (the largest of its runs, each a fresh child). The JPEGs are also
// scaled by area (--filter area) at 48, 128 and 256 pixels, and by Lanczos 3
// at 48 and 256 pixels and at 16, 32, 48 and 256 in one icon. Exits with 1
// when the targets for the 6000 x 4000 photo are missed, by any filter.
//
// The floor is timed twice. In this process it is the decode alone; as the
// program jpeg_floor it also pays for starting a process, as djpeg and every
// program timed here do. The ratios, and so the target, compare processes with
// the floor process; the converter's ratio to the in-process floor is printed
// beside it.
//
// The big PNG: a 4096 x 4096 RGBA photo with an alpha shape (zlib level 6)
// at 16, 32, 48 and 256 pixels in one icon with the default filter (Lanczos 3
// in its own transparency), against Pillow's Image.save(..., sizes=...) and
// ImageMagick's -define icon:auto-resize on the same picture where installed.
// Targets: faster than both, and at most 24 MiB peak (its rows stream).
//
// The batch: 100 copies of the 1920 x 1080 photo (hard links under names of
// their own) at 48 pixels into one folder, with one job and with two, against
// ImageMagick's mogrify on the same batch; and the peak memory of 1,000 copies
// against that of 100. Targets: two jobs give at least 1.6 x the throughput of
// one, and the longer batch peaks at most 2 MiB higher.
//
// SVG (bench/svg_bench.h): a logo of 37 paths to 16, 32, 48 and 256 pixels
// in one icon against rsvg-convert drawing the 256 alone (target: at most
// 1.5 x its median), and the start of a tiny JPEG, PNG and SVG conversion.
//
// WebP (bench/webp_bench.h): a 4000 x 3000 lossy WebP to 48 pixels against
// dwebp's scaled decode to the converter's working size (target: at most
// 1.2 x its best time, 16 MiB peak). TIFF (bench/tiff_bench.h): a 6000 x 4000
// RGB TIFF to 48 pixels beside ImageMagick and Pillow, printed only. Start-up
// (bench/module_start_bench.h): the converter neither links nor, for a JPEG or
// PNG, loads libwebp, libgif or libtiff (target), and what preloading them
// would add to every start.
//
// usage: convert_bench [CONVERTER]   (default: qvtarvel-convert beside this
// program; jpeg_floor is always taken from beside this program)

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>

#include "bench/author_view_bench.h"
#include "bench/bench_inputs.h"
#include "bench/child_process.h"
#include "bench/decode_floor.h"
#include "bench/module_start_bench.h"
#include "bench/svg_bench.h"
#include "bench/tiff_bench.h"
#include "bench/webp_bench.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Targets for the baseline 6000 x 4000 photo at 48 pixels.
constexpr double kMaxRatioToFloor = 0.8;
constexpr double kMaxPeakMiB = 16.0;
// Several sizes in one icon, against the largest of them alone.
constexpr double kMaxSeveralSizesRatio = 1.3;

// Targets for the big PNG: faster than each other program, and this peak.
constexpr int kPngSide = 4096;
constexpr double kMaxPngPeakMiB = 24.0;

// Targets for the batch.
constexpr int kBatchPictures = 100;
constexpr int kLongBatchPictures = 1000;
constexpr double kMinJobsSpeedUp = 1.6;
constexpr double kMaxLongBatchGrowthMiB = 2.0;

constexpr int kRuns = 5;
constexpr int kSlowRuns = 3; // for the other programs, which take seconds on the large photo

// ---- Measuring ---------------------------------------------------------------

struct Timing {
    double seconds = 0;  // best of the runs
    // Best user + system time of the runs: unlike the wall time it leaves out
    // waiting for the disk and for a processor another job holds.
    double cpuSeconds = 0;
    double peakMiB = 0;  // largest peak resident memory of the runs
    bool ok = true;      // every run exited with 0
};

// Runs `args` as a fresh child with its output dropped, `runs` times.
Timing RunProgram(const std::vector<std::string>& args, int runs)
{
    Timing timing;
    timing.seconds = 1e30;
    timing.cpuSeconds = 1e30;
    for (int i = 0; i < runs; ++i) {
        const bench::ChildRun run = bench::RunChild(args);
        timing.seconds = std::min(timing.seconds, run.seconds);
        timing.cpuSeconds = std::min(timing.cpuSeconds, run.cpuSeconds);
        timing.peakMiB = std::max(timing.peakMiB, run.peakMiB);
        timing.ok = timing.ok && run.ok;
    }
    return timing;
}

// The floor in this process: every row of the JPEG decoded at full size, into one row of memory.
double DecodeFloor(const fs::path& path, int runs)
{
    double best = 1e30;
    for (int i = 0; i < runs; ++i) {
        const Clock::time_point start = Clock::now();
        bench::DecodeEveryRow(path.c_str());
        best = std::min(best, std::chrono::duration<double>(Clock::now() - start).count());
    }
    return best;
}

bool Executable(const char* path) { return ::access(path, X_OK) == 0; }

constexpr const char* kPilScript = R"(
import sys
from PIL import Image
source, size, target = sys.argv[1], int(sys.argv[2]), sys.argv[3]
picture = Image.open(source).convert('RGB')
w, h = picture.size
if w > h:
    fitted = (size, max(1, round(size * h / w)))
else:
    fitted = (max(1, round(size * w / h)), size)
picture = picture.resize(fitted, Image.NEAREST)
canvas = Image.new('RGB', (size, size), (255, 255, 255))
canvas.paste(picture, ((size - fitted[0]) // 2, (size - fitted[1]) // 2))
rgba = canvas.convert('RGBA')
rgba.putdata([(r, g, b, 0 if (r, g, b) == (255, 255, 255) else 255) for r, g, b, _ in rgba.getdata()])
rgba.save(target, sizes=[(size, size)])
)";

std::string Ms(double seconds)
{
    char text[32];
    std::snprintf(text, sizeof text, "%9.1f ms", seconds * 1000.0);
    return text;
}

std::string Ratio(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%6.3f", value);
    return text;
}

std::string MiB(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%7.1f MiB", value);
    return text;
}

// `count` hard links to `photo` in a folder of their own, and the converter's
// arguments that turn them into icons in `out` with `jobs` jobs.
std::vector<std::string> BatchOf(const fs::path& folder, const fs::path& photo, int count)
{
    const fs::path pictures = folder / ("batch-" + std::to_string(count));
    fs::create_directories(pictures);
    std::vector<std::string> paths;
    for (int i = 0; i < count; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "photo-%04d.jpg", i);
        const fs::path path = pictures / name;
        if (!fs::exists(path)) {
            fs::create_hard_link(photo, path);
        }
        paths.push_back(path.string());
    }
    return paths;
}

Timing ConvertBatch(const fs::path& converter, const std::vector<std::string>& pictures, const fs::path& out,
                    int jobs, int runs)
{
    std::vector<std::string> args = {converter.string(), "-q", "-s", "48", "-d", out.string()};
    if (jobs > 0) {
        args.insert(args.end(), {"-j", std::to_string(jobs)});
    }
    args.insert(args.end(), pictures.begin(), pictures.end());
    return RunProgram(args, runs);
}

// Prints the batch figures; false when a target is missed.
bool RunBatches(const fs::path& converter, const fs::path& folder, const fs::path& photo, bool haveMagick)
{
    const std::vector<std::string> batch = BatchOf(folder, photo, kBatchPictures);
    const fs::path out = folder / "batch-out";
    std::cout << "\nbatch: " << kBatchPictures << " x " << photo.filename().string() << " at 48 px\n";
    const auto report = [](const std::string& what, const Timing& t) {
        std::cout << "  " << what << Ms(t.seconds) << "  " << Ratio(kBatchPictures / t.seconds)
                  << " pictures/s  cpu" << Ms(t.cpuSeconds) << "  peak RSS " << MiB(t.peakMiB)
                  << (t.ok ? "" : "  (FAILED)") << "\n";
    };
    const Timing one = ConvertBatch(converter, batch, out, 1, kSlowRuns);
    report("qvtarvel-convert -j 1 ", one);
    const Timing two = ConvertBatch(converter, batch, out, 2, kSlowRuns);
    report("qvtarvel-convert -j 2 ", two);
    if (haveMagick && Executable("/usr/bin/mogrify")) {
        const fs::path magickOut = folder / "batch-mogrify";
        fs::create_directories(magickOut);
        std::vector<std::string> args = {"/usr/bin/mogrify", "-path", magickOut.string(), "-format", "ico",
                                         "-sample", "48x48", "-background", "white", "-gravity", "center",
                                         "-extent", "48x48", "-transparent", "white"};
        args.insert(args.end(), batch.begin(), batch.end());
        const Timing magick = RunProgram(args, 1);
        report("ImageMagick mogrify    ", magick);
        std::cout << "  -j 2 against mogrify: " << Ratio(magick.seconds / two.seconds) << " x as fast\n";
    }
    const double speedUp = one.seconds / two.seconds;
    const bool fast = one.ok && two.ok && speedUp >= kMinJobsSpeedUp;
    std::cout << "  -j 2 / -j 1 throughput " << Ratio(speedUp) << "  target (at least " << kMinJobsSpeedUp
              << "): " << (fast ? "met" : "MISSED") << "\n";

    // Peak memory does not grow with the length of a batch: nothing accumulates per picture.
    const std::vector<std::string> longBatch = BatchOf(folder, photo, kLongBatchPictures);
    const Timing shortRun = ConvertBatch(converter, batch, out, 0, 1);
    const Timing longRun = ConvertBatch(converter, longBatch, folder / "long-batch-out", 0, 1);
    const double growth = longRun.peakMiB - shortRun.peakMiB;
    const bool flat = shortRun.ok && longRun.ok && growth <= kMaxLongBatchGrowthMiB;
    std::cout << "  peak RSS, default jobs: " << kBatchPictures << " pictures " << MiB(shortRun.peakMiB) << ", "
              << kLongBatchPictures << " pictures " << MiB(longRun.peakMiB) << " (" << longRun.seconds
              << " s)  target (at most " << kMaxLongBatchGrowthMiB << " MiB more): " << (flat ? "met" : "MISSED")
              << "\n";
    return fast && flat;
}

// What the run compares with, and where its inputs are.
struct Setting {
    fs::path converter;
    fs::path floorProgram;
    fs::path folder;
    fs::path output; // every icon of the single-picture runs
    bool haveMagick = false;
    bool haveDjpeg = false;
    bool havePil = false;
};

struct Input {
    std::string name;
    bool jpeg;
    bool baseline; // the photo the targets are set for
};

// The floor of a JPEG: the decode alone in this process, and as a process of
// its own (what the ratios divide by). Nothing when the floor program fails.
struct Floor {
    double inProcess = 0;
    double process = 0;
};

std::optional<Floor> TimeFloor(const Setting& setting, const fs::path& path)
{
    Floor floor;
    floor.inProcess = DecodeFloor(path, kRuns);
    const Timing floorRun = RunProgram({setting.floorProgram.string(), path.string()}, kRuns);
    if (!floorRun.ok) {
        std::cerr << "convert_bench: " << setting.floorProgram << " failed on " << path << "\n";
        return std::nullopt;
    }
    floor.process = floorRun.seconds;
    std::cout << "  floor: full libjpeg decode into one row, in this process " << Ms(floor.inProcess) << "\n"
              << "  floor: the same as a process (jpeg_floor)              " << Ms(floor.process) << "  peak RSS "
              << MiB(floorRun.peakMiB) << "  cpu " << Ms(floorRun.cpuSeconds) << "\n";
    if (setting.haveDjpeg) {
        // For reference only: djpeg also converts and writes every row.
        const Timing djpeg = RunProgram({"/usr/bin/djpeg", "-outfile", "/dev/null", path.string()}, kRuns);
        std::cout << "  (djpeg writing a PPM to /dev/null:                    " << Ms(djpeg.seconds)
                  << (djpeg.ok ? ")" : ", FAILED)") << "\n";
    }
    return floor;
}

// Prints whether the converter's run on the baseline photo meets its target.
bool MeetsTarget(const std::string& what, const Timing& ours, const Floor& floor)
{
    const bool met = ours.ok && ours.seconds <= kMaxRatioToFloor * floor.process && ours.peakMiB <= kMaxPeakMiB;
    std::cout << "  target" << what << " (at most " << kMaxRatioToFloor << " x the floor process, " << kMaxPeakMiB
              << " MiB): " << (met ? "met" : "MISSED") << "\n";
    return met;
}

// The converter by nearest pixel at 48 and 128 pixels, beside ImageMagick and
// PIL where they are installed; false when the baseline's target is missed.
bool TimeNearest(const Setting& setting, const Input& input, const fs::path& path, const std::optional<Floor>& floor)
{
    bool met = true;
    for (const int size : {48, 128}) {
        const auto report = [&](const std::string& tool, const Timing& t, bool withInProcess = false) {
            std::cout << "  " << size << " px  " << tool << Ms(t.seconds);
            if (floor) {
                std::cout << "  x floor " << Ratio(t.seconds / floor->process);
            }
            std::cout << "  peak RSS " << MiB(t.peakMiB) << (t.ok ? "" : "  (FAILED)");
            if (floor && withInProcess) {
                std::cout << "  (x in-process floor " << Ratio(t.seconds / floor->inProcess) << ", cpu"
                          << Ms(t.cpuSeconds) << ")";
            }
            std::cout << "\n";
        };
        const std::string sizeText = std::to_string(size);
        const std::string output = setting.output.string();
        const Timing ours = RunProgram(
            {setting.converter.string(), "-q", "-s", sizeText, "-o", output, path.string()}, kRuns);
        report("qvtarvel-convert ", ours, true);
        if (setting.haveMagick) {
            report("ImageMagick      ",
                   RunProgram({"/usr/bin/convert", path.string(), "-sample", sizeText + "x" + sizeText,
                               "-background", "white", "-gravity", "center", "-extent", sizeText + "x" + sizeText,
                               "-transparent", "white", output},
                              kSlowRuns));
        }
        if (setting.havePil) {
            report("PIL              ",
                   RunProgram({"/usr/bin/python3", "-c", kPilScript, path.string(), sizeText, output}, kSlowRuns));
        }
        if (input.baseline && size == 48) {
            met = MeetsTarget("", ours, *floor) && met;
        }
    }
    return met;
}

// Smooth scaling of a JPEG: libjpeg reduces in the DCT, the rows stream into
// area averaging. False when the baseline's target is missed.
bool TimeArea(const Setting& setting, const Input& input, const fs::path& path, const Floor& floor)
{
    bool met = true;
    for (const int size : {48, 128, 256}) {
        const Timing area = RunProgram({setting.converter.string(), "-q", "-f", "area", "-s", std::to_string(size),
                                        "-o", setting.output.string(), path.string()},
                                       kRuns);
        std::cout << "  " << size << " px  qvtarvel-convert -f area" << Ms(area.seconds) << "  x floor "
                  << Ratio(area.seconds / floor.process) << "  peak RSS " << MiB(area.peakMiB) << "  cpu"
                  << Ms(area.cpuSeconds) << (area.ok ? "" : "  (FAILED)") << "\n";
        if (input.baseline && size == 48) {
            met = MeetsTarget(" for -f area", area, floor) && met;
        }
    }
    return met;
}

// Lanczos 3 on a JPEG: reduced in the DCT, then resampled. Targets on the
// baseline photo: 48 px at most kMaxRatioToFloor x the floor process and
// kMaxPeakMiB, and 16, 32, 48 and 256 px in one icon at most
// kMaxSeveralSizesRatio x 256 px alone.
bool TimeLanczos(const Setting& setting, const Input& input, const fs::path& path, const Floor& floor)
{
    const auto run = [&](std::vector<std::string> sizes) {
        std::vector<std::string> args = {setting.converter.string(), "-q", "-f", "lanczos"};
        for (const std::string& size : sizes) {
            args.insert(args.end(), {"-s", size});
        }
        args.insert(args.end(), {"-o", setting.output.string(), path.string()});
        return RunProgram(args, kRuns);
    };
    const auto report = [&](const std::string& what, const Timing& t) {
        std::cout << "  " << what << " qvtarvel-convert -f lanczos" << Ms(t.seconds) << "  x floor "
                  << Ratio(t.seconds / floor.process) << "  peak RSS " << MiB(t.peakMiB) << "  cpu"
                  << Ms(t.cpuSeconds) << (t.ok ? "" : "  (FAILED)") << "\n";
    };
    const Timing small = run({"48"});
    report("48 px          ", small);
    const Timing large = run({"256"});
    report("256 px         ", large);
    const Timing several = run({"16", "32", "48", "256"});
    report("16/32/48/256 px", several);
    std::cout << "  16/32/48/256 px / 256 px alone " << Ratio(several.seconds / large.seconds) << "\n";
    if (!input.baseline) {
        return true;
    }
    bool met = MeetsTarget(" for -f lanczos", small, floor);
    const bool together = several.ok && large.ok && several.seconds <= kMaxSeveralSizesRatio * large.seconds;
    std::cout << "  target for four sizes at once (at most " << kMaxSeveralSizesRatio
              << " x 256 px alone): " << (together ? "met" : "MISSED") << "\n";
    return met && together;
}

// The big PNG to four sizes in one icon, beside Pillow and ImageMagick; false
// when a target is missed.
bool TimePng(const Setting& setting, const fs::path& path)
{
    std::cout << "\n" << path.filename().string() << " (" << fs::file_size(path) / 1024 << " KiB) to 16/32/48/256 px\n";
    const auto report = [](const std::string& tool, const Timing& t) {
        std::cout << "  " << tool << Ms(t.seconds) << "  peak RSS " << MiB(t.peakMiB) << "  cpu" << Ms(t.cpuSeconds)
                  << (t.ok ? "" : "  (FAILED)") << "\n";
    };
    const std::string output = setting.output.string();
    const Timing ours = RunProgram({setting.converter.string(), "-q", "-s", "16", "-s", "32", "-s", "48", "-s",
                                    "256", "-o", output, path.string()},
                                   kRuns);
    report("qvtarvel-convert                 ", ours);
    bool met = ours.ok && ours.peakMiB <= kMaxPngPeakMiB;
    if (setting.havePil) {
        const Timing pil = RunProgram({"/usr/bin/python3", "-c",
                                       "import sys\nfrom PIL import Image\nImage.open(sys.argv[1]).save(sys.argv[2], "
                                       "sizes=[(16, 16), (32, 32), (48, 48), (256, 256)])",
                                       path.string(), output},
                                      kSlowRuns);
        report("Pillow Image.save(sizes=...)     ", pil);
        met = met && pil.ok && ours.seconds < pil.seconds;
    }
    if (setting.haveMagick) {
        const Timing magick = RunProgram(
            {"/usr/bin/convert", path.string(), "-define", "icon:auto-resize=256,48,32,16", output}, kSlowRuns);
        report("ImageMagick icon:auto-resize     ", magick);
        met = met && magick.ok && ours.seconds < magick.seconds;
    }
    std::cout << "  target (faster than each other program, at most " << kMaxPngPeakMiB
              << " MiB): " << (met ? "met" : "MISSED") << "\n";
    return met;
}

// Every single-picture figure of one input; nothing when the floor cannot be
// timed, else whether its targets are met.
std::optional<bool> TimeInput(const Setting& setting, const Input& input)
{
    const fs::path path = setting.folder / input.name;
    std::cout << "\n" << input.name << " (" << fs::file_size(path) / 1024 << " KiB)\n";
    std::optional<Floor> floor;
    if (input.jpeg) {
        floor = TimeFloor(setting, path);
        if (!floor) {
            return std::nullopt;
        }
    }
    bool met = TimeNearest(setting, input, path, floor);
    if (floor) {
        met = TimeArea(setting, input, path, *floor) && met;
        met = TimeLanczos(setting, input, path, *floor) && met;
    }
    return met;
}

// The programs to time, or nothing (after saying why) when one is missing.
std::optional<Setting> SettingOf(int argc, char** argv)
{
    Setting setting;
    const fs::path here = fs::read_symlink("/proc/self/exe").parent_path();
    setting.converter = argc > 1 ? fs::path(argv[1]) : here / "qvtarvel-convert";
    setting.floorProgram = here / "jpeg_floor";
    for (const fs::path& program : {setting.converter, setting.floorProgram}) {
        if (!Executable(program.c_str())) {
            std::cerr << "convert_bench: no program at " << program << "\n";
            return std::nullopt;
        }
    }
    std::string pattern = (fs::temp_directory_path() / "qvtarvel-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        std::perror("mkdtemp");
        return std::nullopt;
    }
    setting.folder = pattern;
    setting.output = setting.folder / "out.ico";
    setting.haveMagick = Executable("/usr/bin/convert");
    setting.haveDjpeg = Executable("/usr/bin/djpeg");
    setting.havePil =
        Executable("/usr/bin/python3") && RunProgram({"/usr/bin/python3", "-c", "import PIL.Image"}, 1).ok;
    return setting;
}

} // namespace

int main(int argc, char** argv)
{
    const std::optional<Setting> setting = SettingOf(argc, argv);
    if (!setting) {
        return 2;
    }
    std::cout << "generating inputs in " << setting->folder << " ...\n";
    const std::vector<Input> inputs = {{"photo-6000x4000.jpg", true, true},
                                       {"photo-1920x1080.jpg", true, false},
                                       {"picture-640x480.bmp", false, false}};
    bench::WritePhotoJpeg(setting->folder / inputs[0].name, 6000, 4000, 90);
    bench::WritePhotoJpeg(setting->folder / inputs[1].name, 1920, 1080, 90);
    bench::WriteBmp(setting->folder / inputs[2].name, 640, 480);
    const fs::path png = setting->folder / "photo-4096x4096.png";
    bench::WritePhotoPng(png, kPngSide, kPngSide);

    // What starting and reaping any process costs here, for reading the converter's times. A child
    // starts out with this program's resident memory as its peak (the kernel carries the spawning
    // process's peak over at exec), so no peak below is less than the one shown here.
    const Timing startUp = RunProgram({"/bin/true"}, kRuns);
    std::cout << "process start-up (/bin/true):" << Ms(startUp.seconds) << "  peak RSS " << MiB(startUp.peakMiB)
              << " (the least any child shows)\n";

    bool targetsMet = true;
    for (const Input& input : inputs) {
        const std::optional<bool> met = TimeInput(*setting, input);
        if (!met) {
            return 2;
        }
        targetsMet = *met && targetsMet;
    }
    targetsMet = TimePng(*setting, png) && targetsMet;
    targetsMet = bench::TimeSvg(setting->converter, setting->folder) && targetsMet;
    targetsMet = bench::TimeWebp(setting->converter, setting->folder) && targetsMet;
    targetsMet = bench::TimeAuthorView(setting->converter, setting->folder) && targetsMet;
    bench::TimeTiff(setting->converter, setting->folder, {.magick = setting->haveMagick, .pil = setting->havePil});
    targetsMet = bench::CheckModuleStart(setting->converter, setting->folder) && targetsMet;
    targetsMet =
        RunBatches(setting->converter, setting->folder, setting->folder / inputs[1].name, setting->haveMagick) &&
        targetsMet;
    if (!setting->haveMagick) {
        std::cout << "\nImageMagick (/usr/bin/convert) is not installed: not compared\n";
    }
    if (!setting->havePil) {
        std::cout << "\nPython's PIL (/usr/bin/python3) is not installed: not compared\n";
    }
    std::error_code error;
    fs::remove_all(setting->folder, error);
    return targetsMet ? 0 : 1;
}
