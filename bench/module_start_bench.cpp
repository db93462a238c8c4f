#include "bench/module_start_bench.h"

#include "bench/bench_inputs.h"
#include "bench/child_process.h"
#include "bench/turns.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace bench {

namespace {

namespace fs = std::filesystem;

// The libraries only the modules link, by the start of their file names.
constexpr const char* kLibraries[] = {"libwebp.so", "libwebpdemux.so", "libgif.so", "libtiff.so"};
// The same libraries by soname, for LD_PRELOAD.
constexpr const char* kPreload = "libtiff.so.6 libwebp.so.7 libwebpdemux.so.2 libgif.so.7";
constexpr const char* kModulePrefix = "qvtarvel-";

// A start takes some 15 ms: many of them, so that the medians hold still under
// a little load elsewhere.
constexpr int kRuns = 41;

constexpr const char* kEnv = "/usr/bin/env";

bool Executable(const char* path) { return ::access(path, X_OK) == 0; }

bool StartsWith(const std::string& text, const std::string& prefix) { return text.rfind(prefix, 0) == 0; }

// The file names (without their folders) of the shared objects the dynamic
// loader loaded while `converter` made `picture` into a 16-pixel icon, from its
// own log (LD_DEBUG=files, one "file=NAME" line an object, needed or dlopened);
// nothing when the run failed. `environment` is added to the converter's.
std::optional<std::set<std::string>> LoadedObjects(const fs::path& converter, const fs::path& folder,
                                                   const fs::path& picture, const std::vector<std::string>& environment)
{
    const fs::path logs = folder / "ld-debug";
    fs::remove_all(logs);
    fs::create_directories(logs);
    std::vector<std::string> command = {kEnv, "LD_DEBUG=files", "LD_DEBUG_OUTPUT=" + (logs / "log").string()};
    command.insert(command.end(), environment.begin(), environment.end());
    command.insert(command.end(),
                   {converter.string(), "-q", "-s", "16", "-o", (folder / "start.ico").string(), picture.string()});
    if (!RunChild(command).ok) {
        return std::nullopt;
    }
    std::set<std::string> objects;
    for (const fs::directory_entry& entry : fs::directory_iterator(logs)) { // one log a process: log.PID
        std::ifstream log(entry.path());
        std::string line;
        while (std::getline(log, line)) {
            const std::size_t at = line.find("file=");
            if (at != std::string::npos) {
                const std::string path = line.substr(at + 5, line.find_first_of(" \t", at) - at - 5);
                objects.insert(fs::path(path).filename().string());
            }
        }
    }
    fs::remove_all(logs);
    return objects;
}

// The objects in `objects` that are a picture module or one of the libraries.
std::vector<std::string> ModuleObjects(const std::set<std::string>& objects)
{
    std::vector<std::string> found;
    for (const std::string& object : objects) {
        const bool library = std::any_of(std::begin(kLibraries), std::end(kLibraries),
                                         [&](const char* name) { return StartsWith(object, name); });
        if (library || StartsWith(object, kModulePrefix)) {
            found.push_back(object);
        }
    }
    return found;
}

std::string Joined(const std::vector<std::string>& names)
{
    std::string text;
    for (const std::string& name : names) {
        text += (text.empty() ? "" : ", ") + name;
    }
    return text.empty() ? "none" : text;
}

// (a) ldd: none of the libraries among the converter's dynamic dependencies,
// direct or through another library.
bool DependenciesClean(const fs::path& converter)
{
    const ChildRun ldd = RunChild({"/usr/bin/ldd", converter.string()}, true);
    std::vector<std::string> named;
    for (const char* library : kLibraries) {
        if (ldd.output.find(library) != std::string::npos) {
            named.push_back(library);
        }
    }
    const bool clean = ldd.ok && named.empty();
    std::cout << "  ldd qvtarvel-convert names of libwebp, libwebpdemux, libgif, libtiff: "
              << (ldd.ok ? Joined(named) : "(ldd failed)") << (clean ? "" : "  MISSED") << "\n";
    return clean;
}

struct Picture {
    std::string name;
    std::string module;  // the module it must load; empty for none
    std::string library; // the library that module links (a TIFF brings libwebp too, through libtiff)
};

// (a) at run time: a JPEG or PNG loads no module and none of the libraries;
// each other picture loads its own module and library, and no other module.
bool LoadsAsExpected(const fs::path& converter, const fs::path& folder, const std::vector<Picture>& pictures)
{
    bool met = true;
    for (const Picture& picture : pictures) {
        const std::optional<std::set<std::string>> objects = LoadedObjects(converter, folder, folder / picture.name, {});
        if (!objects) {
            std::cout << "  " << picture.name << ": the conversion failed  MISSED\n";
            met = false;
            continue;
        }
        const std::vector<std::string> found = ModuleObjects(*objects);
        const auto has = [&](const std::string& prefix) {
            return std::any_of(found.begin(), found.end(), [&](const std::string& o) { return StartsWith(o, prefix); });
        };
        const auto modules = std::count_if(found.begin(), found.end(),
                                           [](const std::string& o) { return StartsWith(o, kModulePrefix); });
        const bool right =
            picture.module.empty() ? found.empty() : modules == 1 && has(picture.module) && has(picture.library);
        met = met && right;
        std::cout << "  " << picture.name << " loads: " << Joined(found) << (right ? "" : "  MISSED") << "\n";
    }
    return met;
}

// The tiny pictures; the WebP, GIF and TIFF only where their tools are installed.
std::vector<Picture> WritePictures(const fs::path& folder)
{
    WritePhotoJpeg(folder / "start.jpg", 16, 16, 90);
    WritePhotoPng(folder / "start.png", 16, 16);
    std::vector<Picture> pictures = {{"start.jpg", "", ""}, {"start.png", "", ""}};
    const std::string png = (folder / "start.png").string();
    if (Executable("/usr/bin/cwebp") &&
        RunChild({"/usr/bin/cwebp", "-quiet", png, "-o", (folder / "start.webp").string()}).ok) {
        pictures.push_back({"start.webp", "qvtarvel-webp.so", "libwebp.so"});
    }
    for (const auto& [name, module, library] :
         {Picture{"start.gif", "qvtarvel-gif.so", "libgif.so"}, Picture{"start.tif", "qvtarvel-tiff.so", "libtiff.so"}}) {
        if (Executable("/usr/bin/convert") && RunChild({"/usr/bin/convert", png, (folder / name).string()}).ok) {
            pictures.push_back({name, module, library});
        }
    }
    return pictures;
}

// (b) starts on the tiny JPEG and PNG with and without the libraries preloaded.
void TimePreload(const fs::path& converter, const fs::path& folder)
{
    const std::string preload = std::string("LD_PRELOAD=") + kPreload;
    const std::optional<std::set<std::string>> preloaded =
        LoadedObjects(converter, folder, folder / "start.png", {preload});
    std::vector<std::string> missing;
    std::istringstream sonames(kPreload);
    for (std::string soname; sonames >> soname;) {
        if (!preloaded || preloaded->count(soname) == 0) {
            missing.push_back(soname);
        }
    }
    if (!missing.empty()) {
        std::cout << "  LD_PRELOAD does not load " << Joined(missing) << ": what they cost at start not timed\n";
        return;
    }
    const fs::path out = folder / "start.ico";
    const auto convert = [&](const std::string& name, bool withLibraries) {
        std::vector<std::string> command = {kEnv};
        if (withLibraries) {
            command.push_back(preload);
        }
        command.insert(command.end(),
                       {converter.string(), "-q", "-s", "16", "-o", out.string(), (folder / name).string()});
        return command;
    };
    const std::vector<Runs> runs = TakingTurns({convert("start.jpg", false), convert("start.jpg", true),
                                                convert("start.png", false), convert("start.png", true)},
                                               kRuns);
    std::cout << "  " << kRuns << " starts each, through env, taking turns; preloaded: " << kPreload << "\n";
    ReportRuns("start.jpg", runs[0]);
    ReportRuns("start.jpg, the libraries preloaded", runs[1]);
    ReportRuns("start.png", runs[2]);
    ReportRuns("start.png, the libraries preloaded", runs[3]);
    const auto added = [&](std::size_t plain, double (Runs::*figure)() const) {
        return ((runs[plain + 1].*figure)() - (runs[plain].*figure)()) * 1000.0;
    };
    char line[200];
    std::snprintf(line, sizeof line,
                  "  loading them at every start would add: JPEG %+.2f ms, PNG %+.2f ms (medians); CPU time %+.2f ms, "
                  "%+.2f ms (best)\n",
                  added(0, &Runs::Median), added(2, &Runs::Median), added(0, &Runs::BestCpu), added(2, &Runs::BestCpu));
    std::cout << line;
}

} // namespace

bool CheckModuleStart(const fs::path& converter, const fs::path& folder)
{
    std::cout << "\nstart-up without the WebP, GIF and TIFF libraries: a 16 x 16 picture to 16 px\n";
    const std::vector<Picture> pictures = WritePictures(folder);
    bool met = DependenciesClean(converter);
    met = LoadsAsExpected(converter, folder, pictures) && met;
    std::cout << "  target (no such library at start; each module and its library for its own format alone): "
              << (met ? "met" : "MISSED") << "\n";
    TimePreload(converter, folder);
    return met;
}

} // namespace bench
