// Fuzz target: the converter's own ICO reader (every image, PNG-compressed
// ones and 256 pixels included) over the input's bytes, then the image best
// suited to a few sizes made into icon images.

#include "fuzz/fuzz_input.h"
#include "fuzz/rgba_icon_making.h"
#include "picture/byte_reader.h"
#include "picture/ico_format.h"
#include "picture/rgba/ico_reader.h"
#include "platform/gdi_types.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Every image is decoded, and many entries may point at the same bytes:
    // the pixels their headers declare, over fuzz::kMaxRgbaPixels
    // together, are skipped.
    std::uint64_t declared = 0;
    const picture::ByteReader bytes({data, size});
    const std::size_t entries = bytes.ZeroFilled<picture::ICONDIR>(0).idCount;
    for (std::size_t i = 0; i < entries; ++i) {
        // The reader stops at the first entry cut short.
        const auto entry = bytes.Read<picture::ICONDIRENTRY>(picture::kIcoDirSize + picture::kIcoDirEntrySize * i, {});
        if (!entry) {
            break;
        }
        const std::size_t at = entry->dwImageOffset;
        const std::uint64_t png = fuzz::PngDeclaredPixels(data, size, at);
        const auto header = bytes.ZeroFilled<platform::BITMAPINFOHEADER>(at);
        const std::int64_t width = header.biWidth;
        const std::int64_t height = header.biHeight;
        const std::uint64_t pixels = png != 0 ? png : static_cast<std::uint64_t>(std::llabs(width) * std::llabs(height));
        declared += std::min<std::uint64_t>(pixels, std::uint64_t{1} << 40); // no wrap over 65535 entries
    }
    if (declared > fuzz::kMaxRgbaPixels) {
        return -1;
    }
    const auto images = picture::ReadStoredIconImages({data, size});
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
        const picture::StoredIconImage* best = picture::BestImageFor(*images, size16);
        if (best == nullptr) {
            std::abort();
        }
        fuzz::MakeIconImages(best->image);
    }
    return 0;
}
