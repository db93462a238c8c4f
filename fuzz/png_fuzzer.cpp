// Fuzz target: the converter's PNG reader (libspng with our limits and chunk
// checks) over the input's bytes, then its icon making on what it accepted.

#include "fuzz/fuzz_input.h"
#include "fuzz/rgba_icon_making.h"
#include "picture/rgba/png_reader.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Over fuzz::kMaxRgbaPixels: skipped.
    if (fuzz::PngDeclaredPixels(data, size, 0) > fuzz::kMaxRgbaPixels) {
        return -1;
    }
    fuzz::CheckReadAndMake(picture::ReadPng({data, size}));
    return 0;
}
