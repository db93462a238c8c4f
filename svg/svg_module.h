#pragma once
// Loading the SVG module (svg_module_abi.h) the first time an SVG is read.

#include "platform/result.h"
#include "svg/svg_module_abi.h"

#include <string>

namespace svg {

// Where the module is: lib/<triplet>/qvtarvel/qvtarvel-svg.so beside the folder
// of the running program (bin/), in the build folder as below an installation
// prefix.
std::string SvgModulePath();

// The module's functions, loaded at the first call (by whichever thread makes
// it; the others wait) and kept for the rest of the process; or why the module
// cannot be loaded, the same reason every time.
platform::Expected<const QvSvgModuleFunctions*> SvgModule();

} // namespace svg
