// Fuzz target: the converter's PNG reader (libspng with our limits and chunk
// checks) over the input's bytes, then its icon making on what it accepted.

#include "fuzz/fuzz_input.h"
#include "fuzz/modern_icon_making.h"
#include "picture/png_reader.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Over fuzz::kMaxDeclaredPixelBytes in RGBA: skipped, see fuzz_input.h.
    if (fuzz::PngDeclaredPixels(data, size, 0) * 4 > fuzz::kMaxDeclaredPixelBytes) {
        return -1;
    }
    fuzz::CheckReadAndMake(picture::ReadPng({data, size}));
    return 0;
}
