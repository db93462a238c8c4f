// Fuzz target: the JPEG reader, loading (header) and decoding, then the
// converter's painting of the decoded picture.

#include "fuzz/converter_paint.h"
#include "fuzz/fuzz_input.h"
#include "picture/jpeg_reader.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    platform::TMemoryStream stream = fuzz::StreamOf(data, size);
    picture::TJpegReader reader;
    reader.LoadFromStream(stream);
    if (reader.IsEmpty()) {
        return 0;
    }
    // Over fuzz::kMaxDeclaredPixelBytes (at 3 bytes a pixel, the colour bitmap):
    // skipped, see fuzz_input.h. The header alone was read, which costs nothing.
    if (std::int64_t{reader.Width()} * reader.Height() * 3 > fuzz::kMaxDeclaredPixelBytes) {
        return -1;
    }
    const std::uint32_t width = reader.Width();
    const std::uint32_t height = reader.Height();
    picture::TRasterBitmap* const bitmap = reader.DecodeBitmap();
    if (bitmap != nullptr) {
        // The decoded bitmap has the header's size.
        if (static_cast<std::uint32_t>(bitmap->Width()) != width ||
            static_cast<std::uint32_t>(bitmap->Height()) != height) {
            std::abort();
        }
        fuzz::PaintLikeTheConverter(*bitmap);
    }
    return 0;
}
