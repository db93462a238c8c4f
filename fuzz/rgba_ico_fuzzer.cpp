// Fuzz target: the converter's own ICO reader (every image, PNG-compressed
// ones and 256 pixels included) over the input's bytes, then the image best
// suited to a few sizes made into icon images.

#include "fuzz/fuzz_input.h"
#include "fuzz/rgba_icon_making.h"
#include "picture/ico_format.h"
#include "picture/rgba/ico_reader.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Every image is decoded, and many entries may point at the same bytes:
    // the pixels their headers declare, over fuzz::kMaxRgbaPixels
    // together, are skipped.
    std::uint64_t declared = 0;
    using picture::ICONDIR;
    using picture::ICONDIRENTRY;
    const std::size_t entries = fuzz::HeaderAt<ICONDIR>(data, size, 0).idCount;
    for (std::size_t i = 0; i < entries && sizeof(ICONDIR) + sizeof(ICONDIRENTRY) * (i + 1) <= size; ++i) {
        const std::size_t at =
            fuzz::HeaderAt<ICONDIRENTRY>(data, size, sizeof(ICONDIR) + sizeof(ICONDIRENTRY) * i).dwImageOffset;
        const std::uint64_t png = fuzz::PngDeclaredPixels(data, size, at);
        const auto header = fuzz::HeaderAt<platform::BITMAPINFOHEADER>(data, size, at);
        const std::int64_t width = header.biWidth;
        const std::int64_t height = header.biHeight;
        const std::uint64_t pixels = png != 0 ? png : static_cast<std::uint64_t>(std::llabs(width) * std::llabs(height));
        declared += std::min<std::uint64_t>(pixels, std::uint64_t{1} << 40); // no wrap over 65535 entries
    }
    if (declared > fuzz::kMaxRgbaPixels) {
        return -1;
    }
    const auto images = picture::ReadIconImages({data, size});
    if (!images) {
        if (images.Diagnostic().empty()) {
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
