// Times the command-line converter on large pictures against the least that a
// full decode of the same JPEG costs (libjpeg decoding every row into a buffer
// of one row, as djpeg does, timed in this run), and against ImageMagick and
// Python's PIL doing the same job where they are installed: nearest
// neighbour, centred on white, white transparent, written as .ico. Prints the
// best wall time of several runs, the ratios, and each program's peak resident
// memory (the largest of its runs, each a fresh child). The JPEGs are also
// scaled by area (--filter area) at 48, 128 and 256 pixels. Exits with 1 when
// the targets for the 6000 x 4000 photo at 48 pixels are missed, by either filter.
//
// The floor is timed twice. In this process it is the decode alone; as the
// program jpeg_floor it also pays for starting a process, as djpeg and every
// program timed here do. The ratios, and so the target, compare processes with
// the floor process; the converter's ratio to the in-process floor is printed
// beside it.
//
// The batch: 100 copies of the 1920 x 1080 photo (hard links under names of
// their own) at 48 pixels into one folder, with one job and with two, against
// ImageMagick's mogrify on the same batch; and the peak memory of 1,000 copies
// against that of 100. Targets: two jobs give at least 1.6 x the throughput of
// one, and the longer batch peaks at most 2 MiB higher.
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

#include "bench/bench_inputs.h"
#include "bench/child_process.h"
#include "bench/decode_floor.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Targets for the baseline 6000 x 4000 photo at 48 pixels.
constexpr double kMaxRatioToFloor = 0.8;
constexpr double kMaxPeakMiB = 16.0;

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

} // namespace

int main(int argc, char** argv)
{
    const fs::path here = fs::read_symlink("/proc/self/exe").parent_path();
    const fs::path converter = argc > 1 ? fs::path(argv[1]) : here / "qvtarvel-convert";
    const fs::path floorProgram = here / "jpeg_floor";
    for (const fs::path& program : {converter, floorProgram}) {
        if (!Executable(program.c_str())) {
            std::cerr << "convert_bench: no program at " << program << "\n";
            return 2;
        }
    }
    std::string pattern = (fs::temp_directory_path() / "qvtarvel-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        std::perror("mkdtemp");
        return 2;
    }
    const fs::path folder = pattern;
    const bool haveMagick = Executable("/usr/bin/convert");
    const bool haveDjpeg = Executable("/usr/bin/djpeg");
    const bool havePil = Executable("/usr/bin/python3") &&
                         RunProgram({"/usr/bin/python3", "-c", "import PIL.Image"}, 1).ok;

    std::cout << "generating inputs in " << folder << " ...\n";
    struct Input {
        std::string name;
        bool jpeg;
    };
    const std::vector<Input> inputs = {{"photo-6000x4000.jpg", true}, {"photo-1920x1080.jpg", true},
                                       {"picture-640x480.bmp", false}};
    bench::WritePhotoJpeg(folder / inputs[0].name, 6000, 4000, 90);
    bench::WritePhotoJpeg(folder / inputs[1].name, 1920, 1080, 90);
    bench::WriteBmp(folder / inputs[2].name, 640, 480);

    // What starting and reaping any process costs here, for reading the converter's times. A child
    // starts out with this program's resident memory as its peak (the kernel carries the spawning
    // process's peak over at exec), so no peak below is less than the one shown here.
    const Timing startUp = RunProgram({"/bin/true"}, kRuns);
    std::cout << "process start-up (/bin/true):" << Ms(startUp.seconds) << "  peak RSS " << MiB(startUp.peakMiB)
              << " (the least any child shows)\n";

    bool targetsMet = true;
    const fs::path output = folder / "out.ico";
    for (const Input& input : inputs) {
        const fs::path path = folder / input.name;
        std::cout << "\n" << input.name << " (" << fs::file_size(path) / 1024 << " KiB)\n";
        std::optional<double> floor;          // as a process: what the ratios divide by
        std::optional<double> inProcessFloor; // the decode alone
        if (input.jpeg) {
            inProcessFloor = DecodeFloor(path, kRuns);
            const Timing floorRun = RunProgram({floorProgram.string(), path.string()}, kRuns);
            if (!floorRun.ok) {
                std::cerr << "convert_bench: " << floorProgram << " failed on " << path << "\n";
                return 2;
            }
            floor = floorRun.seconds;
            std::cout << "  floor: full libjpeg decode into one row, in this process " << Ms(*inProcessFloor) << "\n"
                      << "  floor: the same as a process (jpeg_floor)              " << Ms(*floor)
                      << "  peak RSS " << MiB(floorRun.peakMiB) << "  cpu " << Ms(floorRun.cpuSeconds) << "\n";
            if (haveDjpeg) {
                // For reference only: djpeg also converts and writes every row.
                const Timing djpeg =
                    RunProgram({"/usr/bin/djpeg", "-outfile", "/dev/null", path.string()}, kRuns);
                std::cout << "  (djpeg writing a PPM to /dev/null:                    " << Ms(djpeg.seconds)
                          << (djpeg.ok ? ")" : ", FAILED)") << "\n";
            }
        }
        for (const int size : {48, 128}) {
            const auto report = [&](const std::string& tool, const Timing& t, bool withInProcess = false) {
                std::cout << "  " << size << " px  " << tool << Ms(t.seconds);
                if (floor) {
                    std::cout << "  x floor " << Ratio(t.seconds / *floor);
                }
                std::cout << "  peak RSS " << MiB(t.peakMiB) << (t.ok ? "" : "  (FAILED)");
                if (floor && withInProcess) {
                    std::cout << "  (x in-process floor " << Ratio(t.seconds / *inProcessFloor) << ", cpu"
                              << Ms(t.cpuSeconds) << ")";
                }
                std::cout << "\n";
            };
            const std::string sizeText = std::to_string(size);
            const Timing ours = RunProgram(
                {converter.string(), "-q", "-s", sizeText, "-o", output.string(), path.string()}, kRuns);
            report("qvtarvel-convert ", ours, true);
            if (haveMagick) {
                report("ImageMagick      ",
                       RunProgram({"/usr/bin/convert", path.string(), "-sample", sizeText + "x" + sizeText,
                                   "-background", "white", "-gravity", "center", "-extent",
                                   sizeText + "x" + sizeText, "-transparent", "white", output.string()},
                                  kSlowRuns));
            }
            if (havePil) {
                report("PIL              ", RunProgram({"/usr/bin/python3", "-c", kPilScript, path.string(),
                                                        sizeText, output.string()},
                                                       kSlowRuns));
            }
            if (input.name == inputs[0].name && size == 48) {
                const bool met = ours.ok && ours.seconds <= kMaxRatioToFloor * *floor && ours.peakMiB <= kMaxPeakMiB;
                std::cout << "  target (at most " << kMaxRatioToFloor << " x the floor process, " << kMaxPeakMiB
                          << " MiB): " << (met ? "met" : "MISSED") << "\n";
                targetsMet = targetsMet && met;
            }
        }
        if (!input.jpeg) {
            continue;
        }
        // Smooth scaling: libjpeg reduces in the DCT, the rows stream into area averaging.
        for (const int size : {48, 128, 256}) {
            const Timing area = RunProgram({converter.string(), "-q", "-f", "area", "-s", std::to_string(size), "-o",
                                            output.string(), path.string()},
                                           kRuns);
            std::cout << "  " << size << " px  qvtarvel-convert -f area" << Ms(area.seconds) << "  x floor "
                      << Ratio(area.seconds / *floor) << "  peak RSS " << MiB(area.peakMiB) << "  cpu"
                      << Ms(area.cpuSeconds) << (area.ok ? "" : "  (FAILED)") << "\n";
            if (input.name == inputs[0].name && size == 48) {
                const bool met = area.ok && area.seconds <= kMaxRatioToFloor * *floor && area.peakMiB <= kMaxPeakMiB;
                std::cout << "  target for -f area (at most " << kMaxRatioToFloor << " x the floor process, "
                          << kMaxPeakMiB << " MiB): " << (met ? "met" : "MISSED") << "\n";
                targetsMet = targetsMet && met;
            }
        }
    }
    targetsMet = RunBatches(converter, folder, folder / inputs[1].name, haveMagick) && targetsMet;
    if (!haveMagick) {
        std::cout << "\nImageMagick (/usr/bin/convert) is not installed: not compared\n";
    }
    if (!havePil) {
        std::cout << "\nPython's PIL (/usr/bin/python3) is not installed: not compared\n";
    }
    std::error_code error;
    fs::remove_all(folder, error);
    return targetsMet ? 0 : 1;
}
