#include "picture/rgba/bmp_reader.h"

#include "picture/bmp_format.h"
#include "picture/rgba/dib_pixels.h"
#include "picture/rgba/file_bytes.h"

#include <cstring>

namespace picture {

namespace {

using platform::BITMAPINFOHEADER;

// The masks that apply: the header's own (52 bytes and longer), the ones after
// a 40-byte header with bit fields, or those BI_RGB implies.
Expected<BmpChannelMasks> MasksOf(std::span<const std::uint8_t> bytes, std::size_t headerAt,
                                  const BITMAPINFOHEADER& info, std::uint32_t headerSize)
{
    const bool masked = info.biCompression == platform::BI_BITFIELDS || info.biCompression == kBmpAlphaBitFields;
    if (!masked) {
        return DefaultMasks(info.biBitCount);
    }
    BmpChannelMasks masks{};
    const std::size_t at = headerAt + kBmpInfoHeaderSize;
    std::size_t count = 3;
    if (headerSize >= kBmpV3HeaderSize || info.biCompression == kBmpAlphaBitFields) {
        count = 4;
    }
    if (headerSize > kBmpInfoHeaderSize && headerSize < kBmpV3HeaderSize) {
        count = 3; // 52 bytes: red, green and blue only
    }
    if (at + count * 4 > bytes.size()) {
        return Failure{"File too short for the channel masks"};
    }
    std::memcpy(&masks, bytes.data() + at, count * 4);
    return masks;
}

// A picture whose alpha mask gives 0 everywhere did not mean its alpha.
void OpaqueWhenAllAlphaZero(RgbaImage& image)
{
    for (std::size_t i = 3; i < image.pixels.size(); i += 4) {
        if (image.pixels[i] != 0) {
            return;
        }
    }
    for (std::size_t i = 3; i < image.pixels.size(); i += 4) {
        image.pixels[i] = 255;
    }
}

} // namespace

Expected<RgbaImage> ReadRgbaBmp(std::span<const std::uint8_t> bytes)
{
    BmpFileHeader file{};
    if (bytes.size() < sizeof file + 4) {
        return Failure{"File too short for the bitmap header"};
    }
    std::memcpy(&file, bytes.data(), sizeof file);
    if (file.bfType != kBmpSignature) {
        return Failure{"Not a BMP file (no BM signature)"};
    }
    std::uint32_t headerSize = 0;
    std::memcpy(&headerSize, bytes.data() + sizeof file, 4);

    DibLayout layout;
    std::size_t paletteEntrySize = 4;
    std::uint32_t colorsUsed = 0;
    BITMAPINFOHEADER info{};
    if (headerSize == kBmpCoreHeaderSize) {
        BmpCoreHeaderBody core{};
        if (bytes.size() < sizeof file + kBmpCoreHeaderSize) {
            return Failure{"File too short for the bitmap header"};
        }
        std::memcpy(&core, bytes.data() + sizeof file + 4, sizeof core);
        info.biWidth = core.bcWidth;
        info.biHeight = core.bcHeight;
        info.biBitCount = core.bcBitCount;
        paletteEntrySize = 3;
    } else if (headerSize == kBmpInfoHeaderSize || headerSize == kBmpV2HeaderSize ||
               headerSize == kBmpV3HeaderSize || headerSize == kBmpV4HeaderSize || headerSize == kBmpV5HeaderSize) {
        if (bytes.size() < sizeof file + headerSize) {
            return Failure{"File too short for the bitmap header"};
        }
        std::memcpy(&info, bytes.data() + sizeof file, sizeof info);
        colorsUsed = info.biClrUsed;
    } else {
        return Failure{"Unsupported bitmap header size " + std::to_string(headerSize)};
    }

    layout.width = info.biWidth;
    layout.topDown = info.biHeight < 0;
    const std::int64_t height = info.biHeight < 0 ? -std::int64_t{info.biHeight} : std::int64_t{info.biHeight};
    layout.height = height > INT32_MAX ? 0 : static_cast<std::int32_t>(height);
    layout.bitCount = info.biBitCount;
    layout.compression = info.biCompression;
    const Expected<BmpChannelMasks> masks = MasksOf(bytes, sizeof file, info, headerSize);
    if (!masks) {
        return Failure{masks.Diagnostic()};
    }
    layout.masks = *masks;
    if (const Outcome problem = CheckDibLayout(layout)) {
        return Failure{"The bitmap cannot be read: " + problem->diagnostic};
    }

    // The colour table follows the header (and the masks after a 40-byte header).
    std::size_t tableAt = sizeof file + headerSize;
    if (headerSize == kBmpInfoHeaderSize && layout.compression == platform::BI_BITFIELDS) {
        tableAt += 12;
    } else if (headerSize == kBmpInfoHeaderSize && layout.compression == kBmpAlphaBitFields) {
        tableAt += 16;
    }
    if (layout.bitCount <= 8) {
        const std::size_t full = std::size_t{1} << layout.bitCount;
        const std::size_t entries = colorsUsed == 0 || colorsUsed > full ? full : colorsUsed;
        for (std::size_t i = 0; i < entries && tableAt + (i + 1) * paletteEntrySize <= bytes.size(); ++i) {
            const std::uint8_t* e = bytes.data() + tableAt + i * paletteEntrySize;
            layout.palette.push_back({e[0], e[1], e[2], 0});
        }
    }
    if (file.bfOffBits >= bytes.size()) {
        return Failure{"The pixel data starts at " + std::to_string(file.bfOffBits) + ", past the end of the file"};
    }
    RgbaImage image = DecodeDib(layout, bytes.subspan(file.bfOffBits));
    if (layout.masks.alpha != 0) {
        OpaqueWhenAllAlphaZero(image);
    }
    return image;
}

Expected<RgbaImage> ReadRgbaBmpFile(const std::string& path)
{
    return ReadFileWith(path, [](std::span<const std::uint8_t> bytes) { return ReadRgbaBmp(bytes); });
}

} // namespace picture
