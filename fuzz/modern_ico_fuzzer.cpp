// Fuzz target: the converter's own ICO reader (every image, PNG-compressed
// ones and 256 pixels included) over the input's bytes, then the image best
// suited to a few sizes made into icon images.

#include "fuzz/fuzz_input.h"
#include "fuzz/modern_icon_making.h"
#include "picture/modern_ico_reader.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // A classic image is bounded by the input's size; a PNG-compressed one
    // declares its size in its header: over fuzz::kMaxDeclaredPixelBytes
    // together they are skipped, see fuzz_input.h.
    std::uint64_t declared = 0;
    const std::size_t entries = fuzz::Le16(data, size, 4);
    for (std::size_t i = 0; i < entries && 6 + 16 * (i + 1) <= size; ++i) {
        declared += fuzz::PngDeclaredPixels(data, size, fuzz::Le32(data, size, 6 + 16 * i + 12));
    }
    if (declared * 4 > static_cast<std::uint64_t>(fuzz::kMaxDeclaredPixelBytes)) {
        return -1;
    }
    const auto images = picture::ReadIconImages({data, size});
    if (!images) {
        if (images.Reason().empty()) {
            std::abort();
        }
        return 0;
    }
    if (images->empty()) {
        std::abort();
    }
    for (const std::int32_t size16 : {16, 48}) {
        const picture::RgbaImage* best = picture::BestImageFor(*images, size16);
        if (best == nullptr) {
            std::abort();
        }
        fuzz::MakeIconImages(*best);
    }
    return 0;
}
