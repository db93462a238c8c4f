#pragma once
// Writing a module's line for the converter (QvText).

#include "modules/picture_module_abi.h"

#include <cstdio>
#include <string>

namespace modules {

inline void Tell(QvText where, const std::string& text)
{
    if (where.text != nullptr && where.capacity > 0) {
        std::snprintf(where.text, where.capacity, "%s", text.c_str());
    }
}

} // namespace modules
