#pragma once
// Loading the SVG module (svg_module_abi.h) the first time an SVG is read.

#include "platform/result.h"
#include "svg/svg_module_abi.h"

namespace svg {

// The module's file name, in the modules' folder (modules/module_library.h).
inline constexpr char kSvgModuleFile[] = "qvtarvel-svg.so";

// The module's functions, loaded at the first call (by whichever thread makes
// it; the others wait) and kept for the rest of the process; or why the module
// cannot be loaded, the same reason every time.
platform::Expected<const QvSvgModuleFunctions*> SvgModule();

} // namespace svg
