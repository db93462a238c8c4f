// Fuzz target: the converter's own BMP reader (longer headers, masks, RLE)
// over the input's bytes, then its icon making on what it accepted.

#include "fuzz/fuzz_input.h"
#include "fuzz/modern_icon_making.h"
#include "picture/modern_bmp_reader.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The RGBA picture the header declares, allocated before any pixel is
    // read: over fuzz::kMaxModernPixels it is skipped.
    const std::uint32_t headerSize = fuzz::Le32(data, size, 14);
    const std::int64_t width = headerSize == 12 ? fuzz::Le16(data, size, 18)
                                                : static_cast<std::int32_t>(fuzz::Le32(data, size, 18));
    const std::int64_t height = headerSize == 12 ? fuzz::Le16(data, size, 20)
                                                 : static_cast<std::int32_t>(fuzz::Le32(data, size, 22));
    if (static_cast<std::uint64_t>(std::llabs(width)) * static_cast<std::uint64_t>(std::llabs(height)) >
        fuzz::kMaxModernPixels) {
        return -1;
    }
    fuzz::CheckReadAndMake(picture::ReadModernBmp({data, size}));
    return 0;
}
