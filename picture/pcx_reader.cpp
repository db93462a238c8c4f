// The PCX reader: the header is checked, the whole run-length stream is
// decoded into one buffer of plane lines, and the lines are laid out as the
// rows of a device-independent bitmap with the colour table the kind needs.

#include "picture/pcx_reader.h"
#include "picture/read_step.h"

#include "picture/cut_short.h"
#include "picture/pcx_format.h"
#include "platform/diagnostic.h"
#include "platform/dib_layout.h"
#include "platform/stream.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <system_error>
#include <utility>

namespace picture {

namespace {

using platform::SeekOrigin;
using platform::TStream;

constexpr std::int64_t kMaxBitmapBytes = std::numeric_limits<std::int32_t>::max();


struct FreeBlock {
    void operator()(std::uint8_t* p) const { std::free(p); }
};
using Block = std::unique_ptr<std::uint8_t, FreeBlock>;

enum class PcxKind { Monochrome, FourPlanes, Packed16, Indexed256, TrueColour };

struct KindEntry {
    std::uint8_t bitsPerPixel;
    std::uint8_t planes;
    PcxKind kind;
    TRasterFormat format;
};

// The pictures this reader takes; every other pair of bits and planes is refused.
constexpr KindEntry kKinds[] = {
    {1, 1, PcxKind::Monochrome, rf1Bit},
    {1, 4, PcxKind::FourPlanes, rf4Bit},
    {4, 1, PcxKind::Packed16, rf4Bit},
    {8, 1, PcxKind::Indexed256, rf8Bit},
    {8, 3, PcxKind::TrueColour, rf24Bit},
};

// The checked dimensions of a picture and of its decoded data.
struct Geometry {
    KindEntry kind{};
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int64_t bytesPerLine = 0;
    // Plane lines in the decoded data: planes times height.
    std::int64_t lineCount = 0;
    // Bytes of each decoded line that the layout can use: never more than the
    // line has, nor more than the picture's row needs. The rest is decoded
    // past but not kept, so a huge bytes-per-line costs no memory.
    std::int64_t keptPerLine = 0;

    std::int64_t DecodedSize() const { return lineCount * bytesPerLine; }
};

Expected<PcxHeader> ReadHeader(TStream& stream)
{
    PcxHeader header{};
    if (stream.Read(&header, sizeof header) != static_cast<std::int64_t>(sizeof header)) {
        return Failure{"File too short for the PCX header"};
    }
    if (header.manufacturer != kPcxManufacturer) {
        return Failure{"Not a PCX file: manufacturer byte " + std::to_string(header.manufacturer)};
    }
    return header;
}

Expected<KindEntry> KindOf(const PcxHeader& header)
{
    for (const KindEntry& entry : kKinds) {
        if (entry.bitsPerPixel == header.bitsPerPixel && entry.planes == header.planes) {
            return entry;
        }
    }
    return Failure{"Unsupported PCX picture: " + std::to_string(header.bitsPerPixel) + " bits per pixel in " +
                   std::to_string(header.planes) + " planes"};
}

// Bytes of one decoded line that the layout of the kind reads for `width` pixels.
std::int64_t LineBytesNeeded(PcxKind kind, std::int64_t width)
{
    switch (kind) {
    case PcxKind::FourPlanes:
        return (width + 7) / 8; // one bit of each pixel
    case PcxKind::TrueColour:
        return width; // one channel byte of each pixel
    case PcxKind::Monochrome:
    case PcxKind::Packed16:
    case PcxKind::Indexed256:
        break;
    }
    return -1; // the whole bitmap row, which the caller knows
}

// All sizes in 64 bits, before anything is allocated: the 16-bit header
// fields cannot overflow them.
Expected<Geometry> CheckGeometry(const PcxHeader& header, const KindEntry& kind)
{
    Geometry g;
    g.kind = kind;
    const std::int64_t width = std::int64_t{header.xMax} - header.xMin + 1;
    const std::int64_t height = std::int64_t{header.yMax} - header.yMin + 1;
    g.bytesPerLine = header.bytesPerLine;
    g.lineCount = height * kind.planes;
    if (height <= 0 || g.bytesPerLine == 0) {
        return Failure{"PCX picture without data: height " + std::to_string(height) + ", " +
                       std::to_string(g.bytesPerLine) + " bytes per line"};
    }
    if (width <= 0) {
        return Failure{"PCX width must be > 0, the window gives " + std::to_string(width)};
    }
    const std::int64_t rowSize = platform::RowSizeOf(width, BitCountOfFormat(kind.format));
    if (rowSize < 0 || rowSize * height > kMaxBitmapBytes) {
        return Failure{"PCX picture of " + std::to_string(width) + " x " + std::to_string(height) +
                       " does not fit a bitmap"};
    }
    const std::int64_t needed = LineBytesNeeded(kind.kind, width);
    g.keptPerLine = std::min(g.bytesPerLine, needed < 0 ? rowSize : needed);
    g.width = static_cast<std::int32_t>(width);
    g.height = static_cast<std::int32_t>(height);
    return g;
}

// The decoded data: planes times height lines of bytes-per-line bytes, filled
// as one continuous sequence. Only the first keptPerLine bytes of each line
// are stored; the rest of a line is counted but dropped.
class DecodedLines {
public:
    static Expected<DecodedLines> Make(const Geometry& g)
    {
        DecodedLines lines(g);
        lines.bytes_.reset(static_cast<std::uint8_t*>(std::calloc(static_cast<std::size_t>(lines.keptSize_), 1)));
        if (!lines.bytes_) {
            return Failure{"No memory"};
        }
        return lines;
    }

    bool Full() const { return position_ >= size_; }

    // Picture rows that the data filled whole.
    std::int64_t RowsFilled() const { return position_ / (bytesPerLine_ * planes_); }

    // Picture rows that the data reached, wholly or in part. The rows after
    // them are zero here as in a new bitmap, so laying them out would only
    // touch memory: a short file declaring a large picture costs the pages
    // its data fills, not the whole bitmap.
    std::int32_t RowsReached() const
    {
        const std::int64_t rowBytes = bytesPerLine_ * planes_;
        return static_cast<std::int32_t>((position_ + rowBytes - 1) / rowBytes);
    }

    // Stores `value` `count` times from the write position; a run that would
    // go past the end of the data is cut there.
    void Put(std::uint8_t value, std::int64_t count)
    {
        while (count > 0 && position_ < size_) {
            const std::int64_t line = position_ / bytesPerLine_;
            const std::int64_t column = position_ % bytesPerLine_;
            const std::int64_t n = std::min(count, bytesPerLine_ - column);
            if (column < kept_) {
                std::memset(bytes_.get() + line * kept_ + column, value,
                            static_cast<std::size_t>(std::min(n, kept_ - column)));
            }
            position_ += n;
            count -= n;
        }
    }

    // The kept bytes of plane `plane`'s line for picture row `y`.
    const std::uint8_t* Line(std::int64_t y, std::int64_t plane) const
    {
        return bytes_.get() + (y * planes_ + plane) * kept_;
    }

private:
    explicit DecodedLines(const Geometry& g)
        : planes_(g.kind.planes), bytesPerLine_(g.bytesPerLine), kept_(g.keptPerLine), size_(g.DecodedSize()),
          keptSize_(g.lineCount * g.keptPerLine)
    {
    }

    std::int64_t planes_;
    std::int64_t bytesPerLine_;
    std::int64_t kept_;
    std::int64_t size_;     // bytes of the whole decoded sequence
    std::int64_t keptSize_; // bytes stored
    std::int64_t position_ = 0;
    Block bytes_;
};

// Reads the encoded data with one read: what is left of the stream, but never
// more than twice the decoded size. The result holds the bytes actually read.
struct Input {
    Block bytes;
    std::int64_t length = 0;
};

Expected<Input> ReadInput(TStream& stream, std::int64_t decodedSize)
{
    const std::int64_t left = std::max<std::int64_t>(0, stream.Size() - stream.Position());
    const std::int64_t length = std::min(left, 2 * decodedSize);
    Input input;
    if (length == 0) {
        return input;
    }
    input.bytes.reset(static_cast<std::uint8_t*>(std::malloc(static_cast<std::size_t>(length))));
    if (!input.bytes) {
        return Failure{"No memory"};
    }
    input.length = std::max<std::int64_t>(0, stream.Read(input.bytes.get(), length));
    return input;
}

// A byte below 0xC0 is one data byte; any other byte is a run whose low six
// bits count how often the next byte repeats (0 repeats nothing). A run byte
// with no value byte after it ends the data.
void DecodeRuns(const Input& input, DecodedLines& out)
{
    const std::uint8_t* in = input.bytes.get();
    std::int64_t at = 0;
    while (!out.Full() && at < input.length) {
        const std::uint8_t b = in[at++];
        if (b < 0xC0) {
            out.Put(b, 1);
            continue;
        }
        if (at == input.length) {
            break;
        }
        out.Put(in[at++], b & 0x3F);
    }
}

// Rows of 1-bit, 4-bit packed and 8-bit pictures are the decoded lines as
// they are, as far as the bitmap row goes.
//
// 4-bit pictures are meant as packed nibbles, high nibble first, with the
// header's colours in file order; that is how they are written and how every
// other reader shows them. The nibbles are kept as stored on purpose: an
// exchange of bits 0 and 2 of each pixel would show colour 4 for value 1
// (and 1 for 4, 6 for 3, 12 for 9, 14 for 11).
void CopyLines(const DecodedLines& lines, const Geometry& g, TRasterBitmap& bitmap)
{
    for (std::int32_t y = 0; y < lines.RowsReached(); ++y) {
        std::memcpy(bitmap.ScanLine(y), lines.Line(y, 0), static_cast<std::size_t>(g.keptPerLine));
    }
}

// Pixel x is P0 + 2 P1 + 4 P2 + 8 P3, Pp being bit 7 - x mod 8 of byte x div 8
// of plane p's line; it goes to the high nibble of byte x div 2 for even x.
void CombinePlanes(const DecodedLines& lines, const Geometry& g, TRasterBitmap& bitmap)
{
    for (std::int32_t y = 0; y < lines.RowsReached(); ++y) {
        std::uint8_t* row = bitmap.ScanLine(y);
        for (std::int64_t x = 0; x < g.width; ++x) {
            const std::int64_t byte = x / 8;
            if (byte >= g.keptPerLine) {
                break; // the lines are shorter than the picture: the rest stays 0
            }
            const int shift = 7 - static_cast<int>(x % 8);
            std::uint8_t value = 0;
            for (int p = 0; p < 4; ++p) {
                value |= static_cast<std::uint8_t>(((lines.Line(y, p)[byte] >> shift) & 1) << p);
            }
            row[x / 2] |= static_cast<std::uint8_t>(x % 2 == 0 ? value << 4 : value);
        }
    }
}

// Red, green and blue from planes 0, 1 and 2, stored blue, green, red.
void InterleaveChannels(const DecodedLines& lines, const Geometry& g, TRasterBitmap& bitmap)
{
    for (std::int32_t y = 0; y < lines.RowsReached(); ++y) {
        std::uint8_t* row = bitmap.ScanLine(y);
        const std::uint8_t* red = lines.Line(y, 0);
        const std::uint8_t* green = lines.Line(y, 1);
        const std::uint8_t* blue = lines.Line(y, 2);
        for (std::int64_t x = 0; x < g.keptPerLine; ++x) {
            row[3 * x] = blue[x];
            row[3 * x + 1] = green[x];
            row[3 * x + 2] = red[x];
        }
    }
}

void LayOutRows(const DecodedLines& lines, const Geometry& g, TRasterBitmap& bitmap)
{
    switch (g.kind.kind) {
    case PcxKind::Monochrome:
    case PcxKind::Packed16:
    case PcxKind::Indexed256:
        CopyLines(lines, g, bitmap);
        break;
    case PcxKind::FourPlanes:
        CombinePlanes(lines, g, bitmap);
        break;
    case PcxKind::TrueColour:
        InterleaveChannels(lines, g, bitmap);
        break;
    }
}

// A colour-table value: blue in the low byte, then green, then red.
std::uint32_t TableValue(std::uint8_t red, std::uint8_t green, std::uint8_t blue)
{
    return blue | std::uint32_t{green} << 8 | std::uint32_t{red} << 16;
}

// 1 and 4-bit pictures take their colours from the header's triples.
//
// A monochrome picture whose two colours are the same (most often both
// black, written by programs that leave the table empty) is shown black and
// white, 0 black and 1 white, as every other reader shows it: taken at its
// word it would be a picture of one colour.
void SetHeaderColours(const PcxHeader& header, const Geometry& g, TRasterBitmap& bitmap)
{
    const std::uint8_t* triple = header.colourMap;
    if (g.kind.kind == PcxKind::Monochrome && std::memcmp(triple, triple + 3, 3) == 0) {
        bitmap.SetPaletteEntry(0, TableValue(0, 0, 0));
        bitmap.SetPaletteEntry(1, TableValue(0xFF, 0xFF, 0xFF));
        return;
    }
    for (int i = 0; i < bitmap.PaletteEntryCount(); ++i, triple += 3) {
        bitmap.SetPaletteEntry(i, TableValue(triple[0], triple[1], triple[2]));
    }
}

// 256-colour pictures of versions 2 and 5 take their colours from the last
// 768 bytes of the stream when the byte before them is a marker. Without one
// the table stays zero and the picture shows black.
void SetEndColours(const PcxHeader& header, TStream& stream, TRasterBitmap& bitmap)
{
    const std::int64_t size = stream.Size();
    if (size <= kPcxPaletteBytes) {
        return;
    }
    std::uint8_t marker = 0;
    stream.Seek(size - kPcxPaletteBytes - 1, SeekOrigin::Begin);
    if (stream.Read(&marker, 1) != 1) {
        return;
    }
    const bool versionWithTable = header.version == 2 || header.version == 5;
    if (!versionWithTable || (marker != kPcxPaletteMarker && marker != kPcxPaletteMarker6Bit)) {
        return;
    }
    std::uint8_t table[kPcxPaletteBytes] = {};
    stream.Read(table, sizeof table);
    const int scale = marker == kPcxPaletteMarker6Bit ? 2 : 0; // 6-bit values times 4, low 8 bits kept
    for (int i = 0; i < 256; ++i) {
        const auto channel = [&](int c) { return static_cast<std::uint8_t>(table[3 * i + c] << scale); };
        bitmap.SetPaletteEntry(i, TableValue(channel(0), channel(1), channel(2)));
    }
}

// Reads one picture from the stream's position; the caller puts the stream
// back after a failure. Data that ends before the picture is filled leaves
// what is missing in `cutShort`.
Expected<std::unique_ptr<TRasterBitmap>> ReadPcx(TStream& stream, std::string& cutShort)
{
    const Expected<PcxHeader> header = ReadHeader(stream);
    if (!header) {
        return Failure{header.Diagnostic()};
    }
    const Expected<KindEntry> kind = KindOf(*header);
    if (!kind) {
        return Failure{kind.Diagnostic()};
    }
    const Expected<Geometry> geometry = CheckGeometry(*header, *kind);
    if (!geometry) {
        return Failure{geometry.Diagnostic()};
    }
    const Geometry& g = *geometry;
    Expected<DecodedLines> lines = DecodedLines::Make(g);
    if (!lines) {
        return Failure{lines.Diagnostic()};
    }
    {
        const Expected<Input> input = ReadInput(stream, g.DecodedSize());
        if (!input) {
            return Failure{input.Diagnostic()};
        }
        DecodeRuns(*input, *lines);
    }
    if (!lines->Full()) {
        cutShort = RowsMissing(g.height - std::min<std::int64_t>(lines->RowsFilled(), g.height), g.height);
    }

    std::unique_ptr<TRasterBitmap> bitmap = TRasterBitmap::CreateIndependentBitmap(g.width, g.height, g.kind.format);
    if (bitmap->IsEmpty()) {
        return Failure{"No memory"};
    }
    LayOutRows(*lines, g, *bitmap);
    if (g.kind.kind == PcxKind::Indexed256) {
        SetEndColours(*header, stream, *bitmap);
    } else if (g.kind.kind != PcxKind::TrueColour) {
        SetHeaderColours(*header, g, *bitmap);
    }
    return bitmap;
}

} // namespace

bool TPcxReader::LoadFromFile(const std::string& fileName)
{
    platform::TFileStream stream = platform::TFileStream::OpenRead(fileName);
    const bool loaded = LoadFromStream(stream);
    if (!stream.IsOpen()) {
        diagnostic_ = platform::CannotOpenDiagnostic(stream.OpenError());
    }
    return loaded;
}

bool TPcxReader::LoadFromStream(platform::TStream& stream)
{
    bitmap_.reset();
    diagnostic_.clear();
    cutShort_.clear();
    const std::int64_t start = stream.Position();
    Expected<std::unique_ptr<TRasterBitmap>> read = ReadPcx(stream, cutShort_);
    if (!read) {
        cutShort_.clear();
        diagnostic_ = read.Diagnostic();
        stream.Seek(start, SeekOrigin::Begin);
        return false;
    }
    bitmap_ = std::move(*read);
    return true;
}

} // namespace picture
