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
// register types that cannot be unloaded) and returns what its function
// `entry` gives: a table whose first member is an int equal to `abi`; or why
// not, naming `what` ("the SVG module cannot be loaded: ...").
platform::Expected<const void*> LoadModuleTable(const std::string& fileName, const char* entry, int abi,
                                                const std::string& what);

} // namespace modules
