/*
 * Loads the SVG module's function table once, through the shared module loader given its file,
 * entry symbol and ABI number, and returns that same result to every caller.
 */
#include "svg/svg_module.h"

#include "modules/module_library.h"

namespace svg {

namespace {

platform::Expected<const QvSvgModuleFunctions*> Load()
{
    return modules::LoadModule<QvSvgModuleFunctions>(kSvgModuleFile, kSvgModuleEntry, kSvgModuleAbi,
                                                     "the SVG module");
}

} // namespace

platform::Expected<const QvSvgModuleFunctions*> SvgModule()
{
    static const platform::Expected<const QvSvgModuleFunctions*> loaded = Load();
    return loaded;
}

} // namespace svg
