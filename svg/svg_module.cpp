#include "svg/svg_module.h"

#include <dlfcn.h>

#include <filesystem>
#include <system_error>

namespace svg {

namespace {

struct LoadedModule {
    const QvSvgModuleFunctions* functions = nullptr;
    std::string problem;
};

std::string Unloadable(const std::string& why)
{
    return "the SVG module cannot be loaded: " + why;
}

LoadedModule Load()
{
    const std::string path = SvgModulePath();
    // Never closed: GLib, which librsvg brings, registers types and starts
    // threads that cannot be unloaded; the module lives as long as the process.
    void* const module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) {
        const char* const error = ::dlerror();
        return {nullptr, Unloadable(error != nullptr ? error : path)};
    }
    using Entry = const QvSvgModuleFunctions* (*)();
    const auto entry = reinterpret_cast<Entry>(::dlsym(module, kSvgModuleEntry));
    const QvSvgModuleFunctions* const functions = entry != nullptr ? entry() : nullptr;
    if (functions == nullptr || functions->abi != kSvgModuleAbi) {
        return {nullptr, Unloadable(path + " is of another version of the converter")};
    }
    return {functions, {}};
}

} // namespace

std::string SvgModulePath()
{
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    const std::filesystem::path bin = error ? std::filesystem::path(".") : program.parent_path();
    return (bin / ".." / QV_SVG_MODULE_DIR / "qvtarvel-svg.so").lexically_normal().string();
}

platform::Expected<const QvSvgModuleFunctions*> SvgModule()
{
    static const LoadedModule loaded = Load();
    if (loaded.functions == nullptr) {
        return platform::Failure{loaded.problem};
    }
    return loaded.functions;
}

} // namespace svg
