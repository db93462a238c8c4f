/*
 * Finds a module next to the running program, opens it with dlopen and looks up one entry symbol.
 * Each failure becomes a diagnostic that names the module. A missing symbol is reported through
 * OtherVersion, the same text LoadModule gives for a table whose abi does not match.
 */
#include "modules/module_library.h"

#include <dlfcn.h>

#include <filesystem>
#include <system_error>

namespace modules {

namespace {

platform::Failure Unloadable(const std::string& what, const std::string& why)
{
    return platform::Failure{what + " cannot be loaded: " + why};
}

} // namespace

std::string ModulePath(const std::string& fileName)
{
    std::error_code error;
    // If /proc/self/exe cannot be read, the path is taken from the current directory instead. For
    // example, /usr/bin/qv gives /usr/bin/../QV_MODULE_DIR/name, normalised to
    // /usr/QV_MODULE_DIR/name.
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    const std::filesystem::path bin = error ? std::filesystem::path(".") : program.parent_path();
    return (bin / ".." / QV_MODULE_DIR / fileName).lexically_normal().string();
}

platform::Expected<void*> LoadModuleEntry(const std::string& fileName, const char* entry, const std::string& what)
{
    const std::string path = ModulePath(fileName);
    void* const module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) {
        const char* const error = ::dlerror();
        // When dlerror has no text, the path itself becomes the reason.
        return Unloadable(what, error != nullptr ? error : path);
    }
    void* const function = ::dlsym(module, entry);
    if (function == nullptr) {
        return platform::Failure{OtherVersion(fileName, what)};
    }
    return function;
}

std::string OtherVersion(const std::string& fileName, const std::string& what)
{
    return Unloadable(what, ModulePath(fileName) + " is of another version of the converter").diagnostic;
}

} // namespace modules
