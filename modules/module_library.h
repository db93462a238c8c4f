#pragma once
// The converter's modules: shared objects in lib/<triplet>/qvtarvel/ beside
// the folder of the running program (bin/), in the build folder as below an
// installation prefix, each the only code linking one picture library. The
// converter loads one with dlopen the first time it reads that format, so
// every other picture starts without the library and what it brings.

#include "platform/result.h"

#include <string>

namespace modules {

// The path of the module `fileName` ("qvtarvel-gif.so").
std::string ModulePath(const std::string& fileName);

// Opens the module `fileName` (never closed: some libraries start threads or
// register types that cannot be unloaded) and finds its function `entry`; or
// why not, naming `what` ("the SVG module cannot be loaded: ...").
platform::Expected<void*> LoadModuleEntry(const std::string& fileName, const char* entry, const std::string& what);

// Why the module `fileName` is not the one this program was built with.
std::string OtherVersion(const std::string& fileName, const std::string& what);

// The table of functions the module's `entry` returns, called through its
// own type `const Table* (*)()`: a table whose `abi` must equal `abi`.
template <typename Table>
platform::Expected<const Table*> LoadModule(const std::string& fileName, const char* entry, int abi,
                                            const std::string& what)
{
    const platform::Expected<void*> found = LoadModuleEntry(fileName, entry, what);
    if (!found) {
        return platform::Failure{found.Diagnostic()};
    }
    using Entry = const Table* (*)();
    const Table* const table = reinterpret_cast<Entry>(*found)();
    if (table == nullptr || table->abi != abi) {
        return platform::Failure{OtherVersion(fileName, what)};
    }
    return table;
}

} // namespace modules
