#include "picture/rgba/bmp_reader.h"

#include "picture/bmp_format.h"
#include "picture/bmp_info_header.h"
#include "picture/byte_reader.h"
#include "picture/rgba/dib_pixels.h"
#include "picture/rgba/file_bytes.h"

#include <string>
#include <vector>

namespace picture {

namespace {

using platform::BITMAPINFOHEADER;

// The masks that apply: the header's own (52 bytes and longer), the ones after
// a 40-byte header with bit fields, or those BI_RGB implies.
Expected<BmpChannelMasks> MasksOf(const ByteReader& bytes, std::size_t headerAt, const BITMAPINFOHEADER& info,
                                  std::uint32_t headerSize)
{
    const bool masked = info.biCompression == platform::BI_BITFIELDS || info.biCompression == kBmpAlphaBitFields;
    if (!masked) {
        return DefaultMasks(info.biBitCount);
    }
    std::size_t count = 3;
    if (headerSize >= kBmpV3HeaderSize || info.biCompression == kBmpAlphaBitFields) {
        count = 4;
    }
    if (headerSize > kBmpInfoHeaderSize && headerSize < kBmpV3HeaderSize) {
        count = 3; // 52 bytes: red, green and blue only
    }
    const auto stored = bytes.Slice(headerAt + kBmpInfoHeaderSize, count * sizeof(std::uint32_t),
                                    "File too short for the channel masks");
    if (!stored) {
        return Failure{stored.Diagnostic()};
    }
    return ByteReader(*stored).ZeroFilled<BmpChannelMasks>(0); // alpha 0 when three are stored
}

// Where the colour table starts: after the header, and after the masks that
// follow a 40-byte header.
std::size_t ColourTableAt(const BmpInfo& info)
{
    std::size_t at = kBmpFileHeaderSize + info.form.length;
    if (info.form.length == kBmpInfoHeaderSize && info.header.biCompression == platform::BI_BITFIELDS) {
        at += 12;
    } else if (info.form.length == kBmpInfoHeaderSize && info.header.biCompression == kBmpAlphaBitFields) {
        at += 16;
    }
    return at;
}

// The ICC profile a 124-byte header says is stored in the file, when it lies
// wholly inside it; else none, and the picture is seen as stored. A linked
// profile names a file on the writer's machine: it is never opened.
std::vector<std::uint8_t> EmbeddedProfileOf(const ByteReader& bytes, std::size_t headerAt, std::uint32_t headerSize)
{
    if (headerSize != kBmpV5HeaderSize ||
        bytes.ZeroFilled<std::uint32_t>(headerAt + kBmpV5ColourSpaceTypeAt) != kBmpProfileEmbedded) {
        return {};
    }
    const std::size_t offset = bytes.ZeroFilled<std::uint32_t>(headerAt + kBmpV5ProfileDataAt);
    const std::size_t size = bytes.ZeroFilled<std::uint32_t>(headerAt + kBmpV5ProfileSizeAt);
    const auto profile = bytes.Slice(headerAt + offset, size, "");
    if (size == 0 || !profile) {
        return {};
    }
    return {profile->begin(), profile->end()};
}

} // namespace

Expected<RgbaImage> ReadRgbaBmp(std::span<const std::uint8_t> stored)
{
    const ByteReader bytes(stored);
    // The header's size field must be there before the signature is judged.
    const Expected<BmpFileHeader> file = bytes.Read<BmpFileHeader>(0, kBmpHeaderCutShort);
    if (!file || !bytes.Holds(kBmpFileHeaderSize, sizeof(std::uint32_t))) {
        return Failure{std::string(kBmpHeaderCutShort)};
    }
    if (file->bfType != kBmpSignature) {
        return Failure{"Not a BMP file (no BM signature)"};
    }
    const Expected<BmpInfo> header = ReadBmpInfoHeader(bytes, kBmpFileHeaderSize, BmpHeaderLengths::WithLonger);
    if (!header) {
        return Failure{header.Diagnostic()};
    }
    const BITMAPINFOHEADER& info = header->header;

    DibLayout layout;
    layout.width = info.biWidth;
    layout.topDown = info.biHeight < 0;
    const std::int64_t height = info.biHeight < 0 ? -std::int64_t{info.biHeight} : std::int64_t{info.biHeight};
    layout.height = height > INT32_MAX ? 0 : static_cast<std::int32_t>(height);
    layout.bitCount = info.biBitCount;
    layout.compression = info.biCompression;
    const Expected<BmpChannelMasks> masks = MasksOf(bytes, kBmpFileHeaderSize, info, header->form.length);
    if (!masks) {
        return Failure{masks.Diagnostic()};
    }
    layout.masks = *masks;
    if (const Outcome problem = CheckDibLayout(layout)) {
        return Failure{"The bitmap cannot be read: " + problem->diagnostic};
    }
    // As many entries as the file holds.
    layout.palette =
        ReadColourTable(bytes, {ColourTableAt(*header), layout.bitCount, info.biClrUsed, header->form.entrySize});
    if (file->bfOffBits >= bytes.Size()) {
        return Failure{"The pixel data starts at " + std::to_string(file->bfOffBits) + ", past the end of the file"};
    }
    RgbaImage image = DecodeDib(layout, bytes.From(file->bfOffBits));
    if (layout.masks.alpha != 0) {
        OpaqueWhenAllAlphaZero(image);
    }
    image.facts.iccProfile = EmbeddedProfileOf(bytes, kBmpFileHeaderSize, header->form.length);
    return image;
}

Expected<RgbaImage> ReadRgbaBmpFile(const std::string& path)
{
    return ReadFileWith(path, [](std::span<const std::uint8_t> bytes) { return ReadRgbaBmp(bytes); });
}

} // namespace picture
