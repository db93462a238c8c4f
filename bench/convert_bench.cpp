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

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "bench/decode_floor.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Targets for the baseline 6000 x 4000 photo at 48 pixels.
constexpr double kMaxRatioToFloor = 0.8;
constexpr double kMaxPeakMiB = 16.0;

constexpr int kRuns = 5;
constexpr int kSlowRuns = 3; // for the other programs, which take seconds on the large photo

// ---- Inputs ------------------------------------------------------------------

std::uint8_t Clamp(double value) { return static_cast<std::uint8_t>(std::clamp(value, 0.0, 255.0)); }

// A photo-like picture at `quality`: smooth gradients and waves in every
// channel, with noise on top, so that the entropy-coded data is as dense as a
// camera's and no block is flat.
void WritePhotoJpeg(const fs::path& path, int width, int height, int quality)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        std::perror(path.c_str());
        std::exit(2);
    }
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    jpeg_stdio_dest(&info, file);
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);

    std::vector<double> waveX(static_cast<std::size_t>(width)), waveY(static_cast<std::size_t>(height));
    for (int x = 0; x < width; ++x) {
        waveX[static_cast<std::size_t>(x)] = std::sin(x * 12.0 / width) * 40.0;
    }
    for (int y = 0; y < height; ++y) {
        waveY[static_cast<std::size_t>(y)] = std::cos(y * 9.0 / height) * 35.0;
    }
    std::uint32_t noise = 0x9E3779B9u;
    const auto next = [&noise] {
        noise ^= noise << 13;
        noise ^= noise >> 17;
        noise ^= noise << 5;
        return static_cast<int>(noise % 33) - 16;
    };
    std::vector<JSAMPLE> row(static_cast<std::size_t>(width) * 3);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const double u = static_cast<double>(x) / width, v = static_cast<double>(y) / height;
            const double wx = waveX[static_cast<std::size_t>(x)], wy = waveY[static_cast<std::size_t>(y)];
            JSAMPLE* p = &row[static_cast<std::size_t>(x) * 3];
            p[0] = Clamp(60 + 150 * u + wy + next());
            p[1] = Clamp(40 + 120 * v + wx + next());
            p[2] = Clamp(200 - 120 * u * v + (wx - wy) / 2 + next());
        }
        JSAMPROW rows[] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::fclose(file);
}

template <typename T>
void Put(std::ofstream& out, T value)
{
    out.write(reinterpret_cast<const char*>(&value), sizeof value);
}

// A 24-bit bottom-up BMP of gradients.
void WriteBmp(const fs::path& path, int width, int height)
{
    const std::uint32_t stride = (static_cast<std::uint32_t>(width) * 3 + 3) / 4 * 4;
    const std::uint32_t imageSize = stride * static_cast<std::uint32_t>(height);
    std::ofstream out(path, std::ios::binary);
    out.write("BM", 2);
    Put<std::uint32_t>(out, 54 + imageSize);
    Put<std::uint32_t>(out, 0);
    Put<std::uint32_t>(out, 54);
    Put<std::uint32_t>(out, 40);
    Put<std::int32_t>(out, width);
    Put<std::int32_t>(out, height);
    Put<std::uint16_t>(out, 1);
    Put<std::uint16_t>(out, 24);
    Put<std::uint32_t>(out, 0);
    Put<std::uint32_t>(out, imageSize);
    Put<std::int32_t>(out, 2835);
    Put<std::int32_t>(out, 2835);
    Put<std::uint32_t>(out, 0);
    Put<std::uint32_t>(out, 0);
    std::vector<char> row(stride, 0);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            row[static_cast<std::size_t>(x) * 3] = static_cast<char>(x * 255 / width);
            row[static_cast<std::size_t>(x) * 3 + 1] = static_cast<char>(y * 255 / height);
            row[static_cast<std::size_t>(x) * 3 + 2] = static_cast<char>((x + y) & 0xFF);
        }
        out.write(row.data(), static_cast<std::streamsize>(stride));
    }
}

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
    std::vector<char*> argv;
    for (const std::string& arg : args) {
        argv.push_back(const_cast<char*>(arg.c_str()));
    }
    argv.push_back(nullptr);
    Timing timing;
    timing.seconds = 1e30;
    timing.cpuSeconds = 1e30;
    for (int i = 0; i < runs; ++i) {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        const Clock::time_point start = Clock::now();
        pid_t pid = 0;
        const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        if (spawned != 0) {
            timing.ok = false;
            return timing;
        }
        int status = 0;
        rusage usage{};
        wait4(pid, &status, 0, &usage);
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        timing.seconds = std::min(timing.seconds, seconds);
        const auto cpu = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
        timing.cpuSeconds = std::min(timing.cpuSeconds, cpu(usage.ru_utime) + cpu(usage.ru_stime));
        timing.peakMiB = std::max(timing.peakMiB, static_cast<double>(usage.ru_maxrss) / 1024.0);
        timing.ok = timing.ok && WIFEXITED(status) && WEXITSTATUS(status) == 0;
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
    WritePhotoJpeg(folder / inputs[0].name, 6000, 4000, 90);
    WritePhotoJpeg(folder / inputs[1].name, 1920, 1080, 90);
    WriteBmp(folder / inputs[2].name, 640, 480);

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
