// The BMP reader of TRasterBitmap: a Windows bitmap file, or a bare info header
// followed by its pixels (how icons store their images), into a
// device-independent bitmap in memory. Nothing is decoded: the header, the
// colour table and the pixel rows are kept exactly as stored.

#include "picture/bmp_format.h"
#include "picture/bmp_info_header.h"
#include "picture/byte_reader.h"
#include "picture/cut_short.h"
#include "picture/read_step.h"
#include "picture/raster_bitmap.h"
#include "platform/diagnostic.h"
#include "platform/dib_layout.h"
#include "platform/stream.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <iterator>
#include <optional>
#include <string>
#include <system_error>
#include <utility>

namespace picture {

namespace {

using platform::BITMAPINFO;
using platform::BITMAPINFOHEADER;
using platform::SeekOrigin;
using platform::TStream;

constexpr std::int64_t kInt32Max = std::numeric_limits<std::int32_t>::max();
constexpr std::int64_t kColourTableBytes = sizeof(BITMAPINFO::bmiColors);
constexpr std::int64_t kMaskBytes = 12; // red, green and blue masks of a 16-bit picture


// What the optional file header says about the rest of the stream.
struct FileLayout {
    std::int64_t gap = 0;      // bytes from the end of the file header to the pixels; 0 without one
    bool sizeKnown = false;    // bfSize was non-zero: the pixel data may be cut short
};

Expected<FileLayout> ReadFileHeader(TStream& stream, std::int64_t start)
{
    BmpFileHeader fileHeader{};
    if (!ReadExact(stream, &fileHeader, sizeof fileHeader)) {
        return Failure{std::string(kBmpHeaderCutShort)};
    }
    if (fileHeader.bfType != kBmpSignature) {
        // A bare info header with pixels: read it again from the start.
        stream.Seek(start, SeekOrigin::Begin);
        return FileLayout{};
    }
    // bfOffBits is unsigned; in 64 bits an offset beyond any real file stays
    // a large gap (which fails later) instead of wrapping to a negative one.
    return FileLayout{std::int64_t{fileHeader.bfOffBits} - kBmpFileHeaderSize, fileHeader.bfSize != 0};
}

// Reads a 40-byte info header as it is, or a 12-byte core header converted to
// the 40-byte form, into the zero-filled header block: the size field first,
// then as many bytes as it names.
Expected<BmpHeaderForm> ReadInfoHeader(TStream& stream, BITMAPINFO& block)
{
    std::array<std::uint8_t, kBmpInfoHeaderSize> stored{};
    const ByteReader storedBytes(stored);
    if (!ReadExact(stream, stored.data(), sizeof(std::uint32_t))) {
        return Failure{std::string(kBmpHeaderCutShort)};
    }
    const Expected<BmpHeaderForm> form =
        BmpHeaderFormOf(storedBytes.ZeroFilled<std::uint32_t>(0), BmpHeaderLengths::CoreAndInfo);
    if (!form) {
        return form;
    }
    if (!ReadExact(stream, stored.data() + sizeof(std::uint32_t), form->length - sizeof(std::uint32_t))) {
        return Failure{std::string(kBmpHeaderCutShort)};
    }
    block.bmiHeader = BmpInfoHeaderAt(storedBytes, 0);
    return form;
}

// The picture's dimensions and the size of its pixel block.
struct Extent {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t bitsSize = 0;
};

Expected<Extent> CheckExtent(const BITMAPINFOHEADER& info, TRasterFormat format)
{
    if (format == rf16Bit555 && info.biCompression != platform::BI_RGB &&
        info.biCompression != platform::BI_BITFIELDS) {
        return Failure{"Unsupported bitmap format"};
    }
    if (info.biWidth <= 0) {
        return Failure{"Bitmap width must be > 0"};
    }
    // In 64 bits, so that INT32_MIN has an absolute value; it is too tall for
    // a 32-bit height, and a height that does not fit is no valid height.
    const std::int64_t height = info.biHeight < 0 ? -std::int64_t{info.biHeight} : std::int64_t{info.biHeight};
    if (height <= 0 || height > kInt32Max) {
        return Failure{"Bitmap height must be > 0"};
    }
    const std::int64_t rowSize = platform::RowSizeOf(info.biWidth, info.biBitCount);
    if (rowSize < 0 || (rowSize > 0 && height > kInt32Max / rowSize)) {
        return Failure{"Bitmap size does not fit in 32 bits"};
    }
    const std::int64_t bitsSize = rowSize * height;
    if (bitsSize == 0) {
        return Failure{"No memory"}; // no pixel block can be made (a bit count of 0)
    }
    return Extent{info.biWidth, static_cast<std::int32_t>(height), static_cast<std::int32_t>(bitsSize)};
}

// The length of the colour table (or masks) in the stream. With a file header
// the layout decides: `gap` becomes the bytes between the info header and the
// pixels, and the table takes all of them, except that a 16-bit picture reads
// its masks unless there is no room at all.
std::int64_t ColourTableLength(const BITMAPINFOHEADER& info, TRasterFormat format, const BmpHeaderForm& form,
                               std::int64_t& gap)
{
    std::int64_t length = 0;
    if (info.biBitCount <= 8) {
        length = (std::int64_t{1} << info.biBitCount) * form.entrySize;
    } else if (format == rf16Bit555) {
        length = kMaskBytes;
    }
    if (gap != 0) {
        gap -= form.length;
        if (length != gap) {
            if (format != rf16Bit555) {
                length = gap;
            } else if (gap == 0) {
                length = 0;
            }
        }
    }
    return length;
}

// Skips `count` bytes that must be present in the stream.
Outcome SkipPresent(TStream& stream, std::int64_t count, const char* reason)
{
    if (count <= 0) {
        return std::nullopt;
    }
    if (stream.Size() - stream.Position() < count) {
        return Failure{reason};
    }
    stream.Seek(count, SeekOrigin::Current);
    return std::nullopt;
}

// Reads `length` bytes of colour table into the slots of the header block.
// What does not fit the 256 slots is skipped; 3-byte entries each take one slot.
Outcome ReadColourTable(TStream& stream, BITMAPINFO& block, std::int64_t length, std::int64_t entrySize)
{
    constexpr const char* kCutShort = "Colour table cut short";
    if (entrySize == 4) {
        const std::int64_t fits = std::min(length, kColourTableBytes);
        if (!ReadExact(stream, block.bmiColors, fits)) {
            return Failure{kCutShort};
        }
        return SkipPresent(stream, length - fits, kCutShort);
    }
    const std::int64_t entries = std::min<std::int64_t>(length / entrySize, std::size(block.bmiColors));
    for (std::int64_t i = 0; i < entries; ++i) {
        if (!ReadExact(stream, &block.bmiColors[i], entrySize)) {
            return Failure{kCutShort};
        }
    }
    return SkipPresent(stream, length - entries * entrySize, kCutShort);
}

// How many pixel bytes to read from here. When the file size is known, a
// file cut short is read as far as it goes; if that leaves room, the pixels
// are taken as the last `bitsSize` bytes of the stream instead.
std::int64_t PixelByteCount(TStream& stream, std::int64_t bitsSize, bool sizeKnown)
{
    std::int64_t count = bitsSize;
    if (sizeKnown) {
        count = std::clamp<std::int64_t>(stream.Size() - stream.Position(), 0, bitsSize);
    }
    if (count < bitsSize && stream.Position() >= bitsSize - count) {
        stream.Seek(count - bitsSize, SeekOrigin::Current);
        count = bitsSize;
    }
    return count;
}

} // namespace

void TRasterBitmap::LoadFromFile(const std::string& fileName)
{
    platform::TFileStream stream = platform::TFileStream::OpenRead(fileName);
    LoadFromStream(stream);
    if (!stream.IsOpen()) {
        diagnostic_ = platform::CannotOpenDiagnostic(stream.OpenError());
    }
}

void TRasterBitmap::LoadFromStream(platform::TStream& stream)
{
    Clear();
    diagnostic_.clear();
    cutShort_.clear();
    kind_ = bkIndependent;
    const std::int64_t start = stream.Position();
    if (ReadBmp(stream)) {
        return;
    }
    std::string reason = std::move(diagnostic_);
    stream.Seek(start, SeekOrigin::Begin);
    Clear();
    diagnostic_ = std::move(reason);
}

// Reads the bitmap from the stream's position into this (cleared) bitmap.
// On failure it returns false with the reason in diagnostic_; the caller
// puts the stream back and clears what was read so far.
bool TRasterBitmap::ReadBmp(platform::TStream& stream)
{
    const auto fail = [this](std::string reason) {
        diagnostic_ = std::move(reason);
        return false;
    };

    const Expected<FileLayout> layout = ReadFileHeader(stream, stream.Position());
    if (!layout) {
        return fail(layout.Diagnostic());
    }
    std::int64_t gap = layout->gap;

    auto header = std::make_unique<BITMAPINFO>();
    const Expected<BmpHeaderForm> form = ReadInfoHeader(stream, *header);
    if (!form) {
        return fail(form.Diagnostic());
    }
    const BITMAPINFOHEADER& info = header->bmiHeader;

    const auto bitsPerPixel = static_cast<std::uint8_t>(std::uint32_t{info.biBitCount} * info.biPlanes);
    const TRasterFormat format = FormatOfBitCount(bitsPerPixel);
    targetFormat_ = format;

    const Expected<Extent> extent = CheckExtent(info, format);
    if (!extent) {
        return fail(extent.Diagnostic());
    }
    width_ = extent->width;
    height_ = extent->height;
    platform::TPixelBlock bits = platform::TPixelBlock::Allocate(static_cast<std::size_t>(extent->bitsSize));
    if (!bits) {
        return fail("No memory");
    }
    ReplaceStorage(storage::InMemory{std::move(header), std::move(bits), extent->bitsSize});
    auto& memory = std::get<storage::InMemory>(storage_);

    const std::int64_t tableLength = ColourTableLength(info, format, *form, gap);
    if (tableLength > 0) {
        if (tableLength <= gap) {
            gap -= tableLength;
        }
        if (const Outcome failure = ReadColourTable(stream, *memory.header, tableLength, form->entrySize)) {
            return fail(failure->diagnostic);
        }
    }
    if (gap > 0) {
        stream.Seek(gap, SeekOrigin::Current);
    }

    const std::int64_t count = PixelByteCount(stream, memory.size, layout->sizeKnown);
    if (!ReadExact(stream, memory.bits.Data(), count)) {
        return fail("Pixel data cut short");
    }
    if (count < memory.size) {
        const std::int64_t rowSize = memory.size / height_;
        cutShort_ = RowsMissing(height_ - count / rowSize, height_);
    }
    return true;
}

} // namespace picture
