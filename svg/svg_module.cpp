#include "svg/svg_module.h"

#include "modules/module_library.h"

namespace svg {

namespace {

platform::Expected<const QvSvgModuleFunctions*> Load()
{
    const platform::Expected<const void*> table =
        modules::LoadModuleTable(kSvgModuleFile, kSvgModuleEntry, kSvgModuleAbi, "the SVG module");
    if (!table) {
        return platform::Failure{table.Diagnostic()};
    }
    return static_cast<const QvSvgModuleFunctions*>(*table);
}

} // namespace

platform::Expected<const QvSvgModuleFunctions*> SvgModule()
{
    static const platform::Expected<const QvSvgModuleFunctions*> loaded = Load();
    return loaded;
}

} // namespace svg
