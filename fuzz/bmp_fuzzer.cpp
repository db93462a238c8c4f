// Fuzz target: TRasterBitmap::LoadFromStream (the BMP reader) over a memory
// stream, then the converter's painting of whatever it accepted.

#include "fuzz/converter_paint.h"
#include "fuzz/fuzz_input.h"
#include "picture/bmp_format.h"
#include "picture/raster_bitmap.h"
#include "platform/dib_layout.h"

#include <cstdint>
#include <cstdlib>

namespace {

// The pixel block the header declares: what the reader allocates before it
// reads a single row. Follows the reader: an optional 14-byte file header,
// then a 40-byte info header or a 12-byte core header; rows are sized by the
// bit count alone, whatever the planes.
std::int64_t DeclaredPixelBytes(const std::uint8_t* data, std::size_t size)
{
    const fuzz::DeclaredBmp declared = fuzz::DeclaredBmpOf(data, size);
    const std::int64_t rowSize = platform::RowSizeOf(declared.width, declared.bitCount);
    return rowSize < 0 ? 0 : rowSize * std::llabs(declared.height);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Over fuzz::kMaxDeclaredPixelBytes: skipped, see fuzz_input.h.
    if (DeclaredPixelBytes(data, size) > fuzz::kMaxDeclaredPixelBytes) {
        return -1;
    }
    platform::TMemoryStream stream = fuzz::StreamOf(data, size);
    picture::TRasterBitmap bitmap;
    bitmap.LoadFromStream(stream);
    // The reader's promise: a failed read leaves an empty bitmap, a reason and the stream where it began.
    if (bitmap.IsEmpty() && (bitmap.Diagnostic().empty() || stream.Position() != 0)) {
        std::abort();
    }
    fuzz::PaintLikeTheConverter(bitmap);
    return 0;
}
