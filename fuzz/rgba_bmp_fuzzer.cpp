// Fuzz target: the converter's own BMP reader (longer headers, masks, RLE)
// over the input's bytes, then its icon making on what it accepted.

#include "fuzz/fuzz_input.h"
#include "fuzz/rgba_icon_making.h"
#include "picture/rgba/bmp_reader.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The RGBA picture the header declares, allocated before any pixel is
    // read: over fuzz::kMaxRgbaPixels it is skipped.
    const fuzz::DeclaredBmp declared = fuzz::DeclaredBmpOf(data, size);
    const auto pixels = static_cast<std::uint64_t>(std::llabs(declared.width) * std::llabs(declared.height));
    if (pixels > fuzz::kMaxRgbaPixels) {
        return -1;
    }
    fuzz::CheckReadAndMake(picture::ReadRgbaBmp({data, size}));
    return 0;
}
