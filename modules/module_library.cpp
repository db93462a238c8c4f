#include "modules/module_library.h"

#include <dlfcn.h>

#include <filesystem>
#include <system_error>

namespace modules {

std::string ModulePath(const std::string& fileName)
{
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    const std::filesystem::path bin = error ? std::filesystem::path(".") : program.parent_path();
    return (bin / ".." / QV_MODULE_DIR / fileName).lexically_normal().string();
}

platform::Expected<const void*> LoadModuleTable(const std::string& fileName, const char* entry, int abi,
                                                const std::string& what)
{
    const std::string path = ModulePath(fileName);
    const auto unloadable = [&](const std::string& why) {
        return platform::Failure{what + " cannot be loaded: " + why};
    };
    void* const module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) {
        const char* const error = ::dlerror();
        return unloadable(error != nullptr ? error : path);
    }
    using Entry = const void* (*)();
    const auto function = reinterpret_cast<Entry>(::dlsym(module, entry));
    const void* const table = function != nullptr ? function() : nullptr;
    if (table == nullptr || *static_cast<const int*>(table) != abi) {
        return unloadable(path + " is of another version of the converter");
    }
    return table;
}

} // namespace modules
