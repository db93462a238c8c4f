/*
 * Gives the fuzz targets a stable hash of their input and a check that each icon entry has its
 * wanted size, is 32-bit, and decodes back to that size.
 */
#include "fuzz/entry_checks.h"

#include "picture/rgba/ico_reader.h"

namespace fuzz {

std::uint32_t HashOf(std::span<const std::uint8_t> bytes)
{
    std::uint32_t hash = 2166136261u;
    for (const std::uint8_t byte : bytes) {
        // Unsigned arithmetic wraps modulo 2^32; an empty input hashes to 2166136261.
        hash = (hash ^ byte) * 16777619u;
    }
    return hash;
}

void CheckEntries(const std::vector<convert::IconEntry>& entries, std::span<const int> sizes)
{
    // Equal counts come first, so sizes[i] stays in range below.
    if (entries.size() != sizes.size()) {
        std::abort();
    }
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const auto& directory = entries[i].directory;
        if (directory.bWidth != sizes[i] || directory.bHeight != sizes[i] || directory.wBitCount != 32 ||
            directory.dwBytesInRes != entries[i].data.size()) {
            std::abort();
        }
        const auto back = picture::DecodeIconDib(entries[i].data, false);
        if (!back || back->width != sizes[i] || back->height != sizes[i]) {
            std::abort();
        }
    }
}

} // namespace fuzz
