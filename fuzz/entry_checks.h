#pragma once
// Checks shared by the fuzz targets that make icon entries from a picture
// (svg_fuzzer, the picture modules' targets).

#include "convert/icon_entries.h"

#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

namespace fuzz {

// FNV-1a over the whole input: picks a path for it, the same every time.
std::uint32_t HashOf(std::span<const std::uint8_t> bytes);

// A failure must say why; true when `result` is one.
template <typename Result>
bool Failed(const Result& result)
{
    if (!result && result.Diagnostic().empty()) {
        std::abort();
    }
    return !result;
}

// One classic 32-bit image per size, each of that size once read back.
void CheckEntries(const std::vector<convert::IconEntry>& entries, std::span<const int> sizes);

} // namespace fuzz
