// Fuzz target: the PCX reader over a memory stream, then the converter's
// painting of whatever it accepted.

#include "fuzz/converter_paint.h"
#include "fuzz/fuzz_input.h"
#include "picture/byte_reader.h"
#include "picture/pcx_format.h"
#include "picture/pcx_reader.h"
#include "picture/raster_bitmap.h"
#include "platform/dib_layout.h"

#include <cstdint>
#include <cstdlib>

namespace {

// The bitmap the header declares (width from xMin, xMax; height from yMin,
// yMax; bits per pixel times planes), which the reader allocates beside its
// decoded lines.
std::int64_t DeclaredPixelBytes(const std::uint8_t* data, std::size_t size)
{
    const auto header = picture::ByteReader({data, size}).Read<picture::PcxHeader>(0, {});
    if (!header) {
        return 0;
    }
    const std::int64_t width = std::int64_t{header->xMax} - header->xMin + 1;
    const std::int64_t height = std::int64_t{header->yMax} - header->yMin + 1;
    const std::int64_t rowSize = platform::RowSizeOf(width, std::int64_t{header->bitsPerPixel} * header->planes);
    return rowSize < 0 || height < 0 ? 0 : rowSize * height;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Over fuzz::kMaxDeclaredPixelBytes: skipped, see fuzz_input.h.
    if (DeclaredPixelBytes(data, size) > fuzz::kMaxDeclaredPixelBytes) {
        return -1;
    }
    platform::TMemoryStream stream = fuzz::StreamOf(data, size);
    picture::TPcxReader reader;
    const bool loaded = reader.LoadFromStream(stream);
    if (loaded != (reader.Bitmap() != nullptr) || (!loaded && (reader.Diagnostic().empty() || stream.Position() != 0))) {
        std::abort();
    }
    if (loaded) {
        fuzz::PaintLikeTheConverter(*reader.Bitmap());
    }
    return 0;
}
