#pragma once
// Writing a module's line for the converter (QvText).

#include "modules/picture_module_abi.h"

#include "picture/rgba/rgba_image.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace modules {

inline void Tell(QvText where, const std::string& text)
{
    if (where.text != nullptr && where.capacity > 0) {
        std::snprintf(where.text, where.capacity, "%s", text.c_str());
    }
}

// Why a picture of width x height is refused, when it has more pixels than
// any reader of ours takes; empty when it has no more.
inline std::string TooManyPixels(std::uint64_t width, std::uint64_t height)
{
    if (width * height <= picture::kMaxPicturePixels) {
        return {};
    }
    return "it is " + std::to_string(width) + " x " + std::to_string(height) +
           " pixels, more than the 2^27 a picture may have";
}

} // namespace modules
