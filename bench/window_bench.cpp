// Times the window's own element chain, headless, on camera-sized pictures:
// from the picture loader's doLoad to the painted preview and the finished
// capture, start-up excluded. Every run is a fresh child process that builds
// and starts the main scheme, waits until it is idle, then loads the picture
// the way the open dialog's choice does and runs the event loop until the
// capture timer has fired. The child reports the CPU time of that span, its
// resident memory when idle, and its peak resident memory during the span.
//
// A second kind of child runs the steps of the same path one by one (the
// reader, the preview's Assign, GetHandle, the paint, the capture) and
// reports each step's CPU time and the memory it holds and peaks at.
//
// The floor is libjpeg's full decode of the same JPEG (jpeg_floor, and djpeg
// where installed), timed in the same run; for the BMP, reading the file once.
// The converter's whole-picture path is timed on the BMP too. Medians of
// several runs are printed. Exits with 1 when the goals for the 6000 x 4000
// pictures are missed: for the JPEG, CPU time at most 2 x the floor's; for
// both, peak memory at most the idle size plus 1.3 x one 24-bit copy.
//
// usage: window_bench   (qvtarvel-convert and jpeg_floor are taken from beside it)

#include "app/main_scheme.h"
#include "bench/bench_inputs.h"
#include "bench/child_process.h"
#include "elements/data.h"
#include "icon/preview_painter.h"
#include "picture/picture_loader.h"
#include "picture/raster_bitmap.h"
#include "picture/white_key.h"
#include "platform/gdi.h"
#include "platform/gdi_scope.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

constexpr int kWidth = 6000, kHeight = 4000;
constexpr double kCopyMiB = kWidth * kHeight * 3 / (1024.0 * 1024.0);
constexpr double kMaxCpuToFloor = 2.0;
constexpr double kMaxPeakOverIdleInCopies = 1.3;
constexpr int kRuns = 5;
constexpr int kPreviewSize = 128;

// ---- In the child -----------------------------------------------------------

double CpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// A "VmRSS:" or "VmHWM:" line of /proc/self/status, in MiB.
double StatusMiB(const std::string& key)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(key, 0) == 0)
            return std::stod(line.substr(key.size())) / 1024.0;
    }
    return 0;
}

// From here on VmHWM is the peak since this call.
void ResetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

void RunFor(int milliseconds)
{
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

bool RunUntil(const std::function<bool()>& done, int milliseconds)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < milliseconds)
        RunFor(2);
    return done();
}

// The scheme built, started, shown and idle.
std::unique_ptr<app::TClassMainForm_8B46168> StartedScheme()
{
    auto scheme = std::make_unique<app::TClassMainForm_8B46168>();
    scheme->StartScheme();
    scheme->MainWindow->Control()->show();
    RunUntil([&] { return !scheme->StartTimer->IsRunning(); }, 5000);
    RunFor(300);
    return scheme;
}

// Prints "cpu_ms idle_mib peak_mib" for the whole chain.
int RunChain(const std::string& file)
{
    const auto scheme = StartedScheme();
    const double idle = StatusMiB("VmRSS:");
    ResetPeak();
    const double start = CpuSeconds();
    elements::TData name = elements::TData::Text(file);
    scheme->PictureLoader->DoLoad(name);
    const bool captured = RunUntil([&] { return !scheme->CaptureTimer->IsRunning(); }, 10000);
    const double cpu = CpuSeconds() - start;
    const double peak = StatusMiB("VmHWM:");
    const picture::TRasterBitmap* kept = scheme->CaptureStore->Kept();
    if (!captured || kept == nullptr || kept->Width() != kPreviewSize || scheme->PreviewImage->Picture().IsEmpty())
        return 1;
    std::printf("%.3f %.2f %.2f\n", cpu * 1000, idle, peak);
    return 0;
}

// Prints "step cpu_ms held_mib peak_mib" for each step, memory over the idle size.
int RunSteps(const std::string& file)
{
    const auto scheme = StartedScheme();
    const double idle = StatusMiB("VmRSS:");
    const auto step = [idle](const char* name, const std::function<void()>& work) {
        ResetPeak();
        const double start = CpuSeconds();
        work();
        const double cpu = CpuSeconds() - start;
        std::printf("%s %.3f %.2f %.2f\n", name, cpu * 1000, StatusMiB("VmRSS:") - idle, StatusMiB("VmHWM:") - idle);
    };

    picture::TPictureLoad load;
    auto preview = picture::TRasterBitmap::CreateDeviceBitmap(0, 0);
    const platform::MemoryDc surfaceDc;
    platform::UniqueBitmap surface;
    {
        const platform::ScreenDc screen;
        surface.Reset(platform::CreateCompatibleBitmap(screen, kPreviewSize, kPreviewSize));
    }
    const platform::Selection selection(surfaceDc, surface.Get());
    auto capture = picture::TRasterBitmap::CreateDeviceBitmap(kPreviewSize, kPreviewSize);
    picture::TRasterBitmap kept;

    step("reader", [&] { load = picture::LoadPicture(file); });
    if (!load.Bitmap || load.Bitmap->IsEmpty())
        return 1;
    step("assign", [&] { preview->Assign(load.Bitmap.get()); });
    step("gethandle", [&] { preview->GetHandle(); });
    step("paint", [&] {
        icon::PaintPreview(surfaceDc, {0, 0, kPreviewSize, kPreviewSize}, *preview, picture::kWhiteKey);
    });
    step("release", [&] { load.Bitmap.reset(); });
    step("capture", [&] {
        platform::BitBlt(capture->GetCanvas()->Handle(), 0, 0, kPreviewSize, kPreviewSize, surfaceDc, 0, 0,
                         platform::SRCCOPY);
        kept.Assign(capture.get());
    });
    return 0;
}

// Reads every byte of the file once through a buffer of 1 MiB, as a floor for
// a reader of uncompressed pixels (as the JPEG floor decodes into one row).
int ReadOnce(const std::string& file)
{
    std::FILE* in = std::fopen(file.c_str(), "rb");
    if (in == nullptr)
        return 1;
    std::vector<char> buffer(std::size_t{1} << 20);
    while (std::fread(buffer.data(), 1, buffer.size(), in) == buffer.size()) {
    }
    const bool read = std::feof(in) != 0;
    std::fclose(in);
    return read ? 0 : 1;
}

int RunChild(const std::string& mode, const std::string& file, int argc, char** argv)
{
    if (mode == "--read")
        return ReadOnce(file);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication application(argc, argv);
    return mode == "--chain" ? RunChain(file) : RunSteps(file);
}

// ---- In the parent ----------------------------------------------------------

double Median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

struct Figures {
    double cpuMs = 0, idleMiB = 0, peakMiB = 0;
    bool ok = true;
};

Figures ChainFigures(const fs::path& self, const fs::path& picture)
{
    std::vector<double> cpu, idle, peak;
    Figures figures;
    for (int i = 0; i < kRuns; ++i) {
        const bench::ChildRun run = bench::RunChild({self.string(), "--chain", picture.string()}, true);
        double c = 0, d = 0, p = 0;
        std::istringstream line(run.output);
        if (!run.ok || !(line >> c >> d >> p)) {
            figures.ok = false;
            continue;
        }
        cpu.push_back(c);
        idle.push_back(d);
        peak.push_back(p);
    }
    figures.cpuMs = Median(cpu);
    figures.idleMiB = Median(idle);
    figures.peakMiB = Median(peak);
    return figures;
}

struct StepFigures {
    double cpuMs = 0, heldMiB = 0, peakMiB = 0;
};

// The steps in the order they ran, with the medians of their figures.
std::vector<std::pair<std::string, StepFigures>> StepTable(const fs::path& self, const fs::path& picture)
{
    std::vector<std::string> order;
    std::map<std::string, std::vector<StepFigures>> runs;
    for (int i = 0; i < kRuns; ++i) {
        const bench::ChildRun run = bench::RunChild({self.string(), "--steps", picture.string()}, true);
        if (!run.ok)
            continue;
        std::istringstream lines(run.output);
        std::string name;
        StepFigures f;
        while (lines >> name >> f.cpuMs >> f.heldMiB >> f.peakMiB) {
            if (!runs.contains(name))
                order.push_back(name);
            runs[name].push_back(f);
        }
    }
    std::vector<std::pair<std::string, StepFigures>> table;
    for (const std::string& name : order) {
        std::vector<double> cpu, held, peak;
        for (const StepFigures& f : runs[name]) {
            cpu.push_back(f.cpuMs);
            held.push_back(f.heldMiB);
            peak.push_back(f.peakMiB);
        }
        table.push_back({name, {Median(cpu), Median(held), Median(peak)}});
    }
    return table;
}

// Median CPU time and peak memory of a program run `kRuns` times.
std::pair<double, double> ProgramFigures(const std::vector<std::string>& args)
{
    std::vector<double> cpu, peak;
    for (int i = 0; i < kRuns; ++i) {
        const bench::ChildRun run = bench::RunChild(args);
        if (run.ok) {
            cpu.push_back(run.cpuSeconds * 1000);
            peak.push_back(run.peakMiB);
        }
    }
    return {Median(cpu), Median(peak)};
}

void PrintLine(const std::string& what, double cpuMs, const std::string& rest)
{
    std::printf("  %-34s cpu %8.1f ms  %s\n", what.c_str(), cpuMs, rest.c_str());
}

std::string MiBText(const char* label, double value)
{
    char text[64];
    std::snprintf(text, sizeof text, "%s %7.1f MiB", label, value);
    return text;
}

int RunParent()
{
    const fs::path here = fs::read_symlink("/proc/self/exe");
    const fs::path converter = here.parent_path() / "qvtarvel-convert";
    const fs::path floorProgram = here.parent_path() / "jpeg_floor";
    std::string pattern = (fs::temp_directory_path() / "qvtarvel-window-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        std::perror("mkdtemp");
        return 2;
    }
    const fs::path folder = pattern;
    const fs::path jpeg = folder / "photo-6000x4000.jpg", bmp = folder / "picture-6000x4000.bmp";
    std::cout << "generating inputs in " << folder << " ...\n";
    bench::WritePhotoJpeg(jpeg, kWidth, kHeight, 90);
    bench::WriteBmp(bmp, kWidth, kHeight);
    std::printf("one 24-bit copy of the picture: %.1f MiB; medians of %d runs, each a fresh process\n", kCopyMiB,
                kRuns);

    bool met = true;
    for (const fs::path& picture : {jpeg, bmp}) {
        const bool isJpeg = picture == jpeg;
        std::cout << "\n" << picture.filename().string() << " (" << fs::file_size(picture) / 1024 << " KiB)\n";
        std::cout << " steps of the path, one by one (memory over the idle size):\n";
        for (const auto& [name, f] : StepTable(here, picture))
            PrintLine(name, f.cpuMs, MiBText("held", f.heldMiB) + "  " + MiBText("peak", f.peakMiB));

        const Figures chain = ChainFigures(here, picture);
        const double allowed = chain.idleMiB + kMaxPeakOverIdleInCopies * kCopyMiB;
        std::cout << " the element chain, doLoad to finished capture:\n";
        PrintLine("window chain", chain.cpuMs,
                  MiBText("idle", chain.idleMiB) + "  " + MiBText("peak", chain.peakMiB) + "  " +
                      MiBText("allowed", allowed));
        bool pictureMet = chain.ok && chain.peakMiB <= allowed;

        std::pair<double, double> floor;
        if (isJpeg) {
            floor = ProgramFigures({floorProgram.string(), picture.string()});
            PrintLine("floor: full decode (jpeg_floor)", floor.first, MiBText("peak", floor.second));
            if (::access("/usr/bin/djpeg", X_OK) == 0) {
                const auto djpeg = ProgramFigures({"/usr/bin/djpeg", "-outfile", "/dev/null", picture.string()});
                PrintLine("djpeg", djpeg.first, MiBText("peak", djpeg.second));
            }
            std::printf("  chain / floor: %.2f (goal at most %.1f)\n", chain.cpuMs / floor.first, kMaxCpuToFloor);
            pictureMet = pictureMet && chain.cpuMs <= kMaxCpuToFloor * floor.first;
        } else {
            const auto read = ProgramFigures({here.string(), "--read", picture.string()});
            PrintLine("reading the file once", read.first, MiBText("peak", read.second));
        }
        if (::access(converter.c_str(), X_OK) == 0) {
            const auto ico = (folder / "out.ico").string();
            const auto converted = ProgramFigures({converter.string(), "-q", "-s", "128", "-o", ico, picture.string()});
            PrintLine("converter, 128 px", converted.first, MiBText("peak", converted.second));
        }
        std::cout << (pictureMet ? "  goals met\n" : "  GOALS MISSED\n");
        met = met && pictureMet;
    }
    fs::remove_all(folder);
    return met ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc >= 3)
        return RunChild(argv[1], argv[2], argc, argv);
    return RunParent();
}
