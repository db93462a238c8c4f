/*
 * Reads icon and cursor files into RGBA images. ReadStoredIconImages walks the directory and
 * slices each entry's bytes. It decodes each slice as PNG, or as a DIB whose colour rows are
 * followed by an AND mask. It checks the decoded width against the entry and keeps a running pixel
 * total under the one-picture cap. Each image is paired with its stored bits per pixel, which
 * BestImageFor uses to break ties after size. ReadIconImages drops that pairing.
 */
#include "picture/rgba/ico_reader.h"

#include "picture/bmp_format.h"
#include "picture/byte_reader.h"
#include "picture/ico_format.h"
#include "picture/rgba/dib_pixels.h"
#include "picture/rgba/file_bytes.h"
#include "picture/rgba/png_reader.h"
#include "platform/diagnostic.h"
#include "platform/dib_layout.h"

#include <algorithm>
#include <string>

namespace picture {

namespace {

using platform::BITMAPINFOHEADER;

// Fully transparent where the AND mask has a 1.
void ApplyAndMask(RgbaImage& image, std::span<const std::uint8_t> mask)
{
    // Mask rows are 1 bit per pixel, padded to 4 bytes, and stored bottom-up, so mask row 0 is the
    // image's last row.
    const std::int64_t rowBytes = platform::RowSizeOf(image.width, 1);
    for (std::int32_t row = 0; row < image.height; ++row) {
        const std::int32_t y = image.height - 1 - row;
        for (std::int32_t x = 0; x < image.width; ++x) {
            const std::int64_t at = row * rowBytes + x / 8;
            // Mask bytes the data lacks count as opaque, and bits are read from the high bit down:
            // x = 9 is byte 1, bit 6.
            const bool transparent = at < static_cast<std::int64_t>(mask.size()) && ((mask[at] >> (7 - x % 8)) & 1);
            std::uint8_t* p = image.Pixel(x, y);
            // The mask decides every pixel's alpha, replacing whatever alpha the decoder wrote.
            p[3] = transparent ? 0 : 255;
        }
    }
}

// The storage of an image that was decoded, so its header is there to read.
IconImageStorage StorageOf(std::span<const std::uint8_t> data)
{
    const ByteReader bytes(data);
    if (!HasPngSignature(data)) {
        return {false, bytes.ZeroFilled<BITMAPINFOHEADER>(0).biBitCount};
    }
    // IHDR comes first: signature, chunk length and type, width, height, then
    // the bit depth and the colour type.
    constexpr std::size_t kBitDepthAt = 24;
    const auto depth = bytes.ZeroFilled<std::uint8_t>(kBitDepthAt);
    const auto colourType = bytes.ZeroFilled<std::uint8_t>(kBitDepthAt + 1);
    // A PNG's bits per pixel is its bit depth times the channels of its colour type: colour type 6
    // at depth 8 gives 32.
    int channels = 1; // greyscale, or palette indices
    switch (colourType) {
    case 2:
        channels = 3;
        break;
    case 4:
        channels = 2;
        break;
    case 6:
        channels = 4;
        break;
    default:
        break;
    }
    return {true, depth * channels};
}

std::int32_t LongerSide(const StoredIconImage& stored)
{
    return std::max(stored.image.width, stored.image.height);
}

// Whether `candidate` serves an icon of `size` better than `best`.
bool Serves(const StoredIconImage& candidate, const StoredIconImage& best, std::int32_t size)
{
    const std::int32_t side = LongerSide(candidate);
    const std::int32_t bestSide = LongerSide(best);
    const bool fits = side >= size;
    const bool bestFits = bestSide >= size;
    if (fits != bestFits) {
        return fits;
    }
    if (side != bestSide) {
        // Among images that fit, the smallest wins; among those that do not, the largest: for size
        // 32, sides 48 and 64 pick 48, and sides 16 and 24 pick 24.
        return fits ? side < bestSide : side > bestSide;
    }
    // Equal sides go to more stored bits per pixel, and a full tie keeps the earlier image.
    return candidate.storage.bitsPerPixel > best.storage.bitsPerPixel;
}

} // namespace

Expected<RgbaImage> DecodeIconDib(std::span<const std::uint8_t> image, bool maskOnly)
{
    const ByteReader bytes(image);
    const Expected<BITMAPINFOHEADER> header = bytes.Read<BITMAPINFOHEADER>(0, "too short for its header");
    if (!header) {
        return Failure{header.Diagnostic()};
    }
    const BITMAPINFOHEADER& info = *header;
    // biSize must be at least kBmpInfoHeaderSize and within the data, because the colour table is
    // read right after it.
    if (info.biSize < kBmpInfoHeaderSize || info.biSize > bytes.Size()) {
        return Failure{"its header is " + std::to_string(info.biSize) + " bytes"};
    }
    if (info.biCompression != platform::BI_RGB) {
        return Failure{"compression " + std::to_string(info.biCompression) + " is not read"};
    }
    DibLayout layout;
    layout.width = info.biWidth;
    // The XOR rows above the AND rows: twice the height, or (as some writers
    // put it, and the window's reader takes it) the square's own height.
    layout.height = info.biHeight == info.biWidth ? info.biHeight : info.biHeight / 2;
    layout.bitCount = info.biBitCount;
    layout.masks = DefaultMasks(layout.bitCount);
    // An odd height cannot be split into equal colour and mask halves unless it is the square's
    // own height.
    if (info.biHeight <= 0 || (info.biHeight % 2 != 0 && info.biHeight != info.biWidth)) {
        return Failure{"its height " + std::to_string(info.biHeight) + " is not twice a positive number"};
    }
    if (const Outcome problem = CheckDibLayout(layout)) {
        return Failure{problem->diagnostic};
    }
    std::size_t at = info.biSize;
    // Unlike the BMP reader, this needs the whole table, because the colour rows are found right
    // after it.
    layout.palette = ReadColourTable(bytes, {at, layout.bitCount, info.biClrUsed});
    if (layout.palette.size() < ColourTableEntries(layout.bitCount, info.biClrUsed)) {
        return Failure{"its colour table is cut short"};
    }
    at += layout.palette.size() * sizeof(platform::RGBQUAD);
    // Both blocks are sized from the halved height: a 32 x 32 1-bit image has 4-byte rows, so 128
    // bytes of colour and 128 of mask.
    const std::int64_t xorBytes = platform::RowSizeOf(layout.width, layout.bitCount) * layout.height;
    const std::int64_t andBytes = platform::RowSizeOf(layout.width, 1) * layout.height;
    // The colour rows must be whole, while the AND mask may be short.
    const auto colourRows = bytes.Slice(at, static_cast<std::size_t>(xorBytes), "its colour image is cut short");
    if (!colourRows) {
        return Failure{colourRows.Diagnostic()};
    }
    if (layout.bitCount == 32) {
        layout.masks.alpha = 0xFF000000;
    }
    RgbaImage decoded = DecodeDib(layout, *colourRows);
    // Where a 32-bit image's alpha is all 0, the AND mask says what is transparent.
    if (layout.bitCount != 32 || maskOnly || OpaqueWhenAllAlphaZero(decoded)) {
        const std::span<const std::uint8_t> mask = bytes.From(at + static_cast<std::size_t>(xorBytes));
        // The mask is cut to the AND block's size, so bytes beyond it are not read as mask.
        ApplyAndMask(decoded, mask.first(std::min(mask.size(), static_cast<std::size_t>(andBytes))));
    }
    return decoded;
}

Expected<std::vector<StoredIconImage>> ReadStoredIconImages(std::span<const std::uint8_t> stored)
{
    const ByteReader bytes(stored);
    const Expected<ICONDIR> header = bytes.Read<ICONDIR>(0, "File too short for the icon directory");
    if (!header) {
        return Failure{header.Diagnostic()};
    }
    switch (ProblemOf(*header)) {
    case IcoDirProblem::None:
        break;
    case IcoDirProblem::Reserved:
    case IcoDirProblem::Type:
        return Failure{"Not an icon or cursor file"};
    case IcoDirProblem::NoImages:
        return Failure{"The icon directory lists no images"};
    }
    std::vector<StoredIconImage> images;
    std::uint64_t pixels = 0;
    for (int i = 0; i < header->idCount; ++i) {
        const Expected<ICONDIRENTRY> entry = bytes.Read<ICONDIRENTRY>(
            kIcoDirSize + std::size_t(i) * kIcoDirEntrySize, "Icon directory cut short at entry " + std::to_string(i));
        if (!entry) {
            return Failure{entry.Diagnostic()};
        }
        const std::string name = "Icon image " + std::to_string(i);
        const std::string beyond = name + " lies beyond the end of the file";
        if (entry->dwImageOffset >= bytes.Size()) {
            return Failure{beyond}; // even an empty image starts inside the file
        }
        const auto data = bytes.Slice(entry->dwImageOffset, entry->dwBytesInRes, beyond);
        if (!data) {
            return Failure{data.Diagnostic()};
        }
        Expected<RgbaImage> image = HasPngSignature(*data) ? ReadPng(*data) : DecodeIconDib(*data, false);
        if (!image) {
            return Failure{platform::Explained(name, image.Diagnostic())};
        }
        const std::int32_t directoryWidth = entry->bWidth == 0 ? 256 : entry->bWidth;
        // A width byte of 0 means 256; widths above 255 cannot be stated in one byte, so they are
        // not compared.
        if (image->width != directoryWidth && image->width <= 255) {
            return Failure{name + " is " + std::to_string(image->width) + " pixels wide; its directory entry says " +
                           std::to_string(directoryWidth)};
        }
        // Images of one file together stay within the one-picture cap.
        pixels += std::uint64_t(image->width) * std::uint64_t(image->height);
        // The total is checked after each image, so the file fails as soon as its images together
        // pass the cap.
        if (pixels > kMaxPicturePixels) {
            return Failure{"The icon's images are more than " + std::to_string(kMaxPicturePixels) + " pixels in all"};
        }
        images.push_back({std::move(*image), StorageOf(*data)});
    }
    return images;
}

Expected<std::vector<RgbaImage>> ReadIconImages(std::span<const std::uint8_t> bytes)
{
    Expected<std::vector<StoredIconImage>> stored = ReadStoredIconImages(bytes);
    if (!stored) {
        return Failure{stored.Diagnostic()};
    }
    std::vector<RgbaImage> images;
    images.reserve(stored->size());
    for (StoredIconImage& each : *stored) {
        images.push_back(std::move(each.image));
    }
    return images;
}

Expected<std::vector<RgbaImage>> ReadIconImagesFile(const std::string& path)
{
    return ReadFileWith(path, [](std::span<const std::uint8_t> bytes) { return ReadIconImages(bytes); });
}

Expected<std::vector<StoredIconImage>> ReadStoredIconImagesFile(const std::string& path)
{
    return ReadFileWith(path, [](std::span<const std::uint8_t> bytes) { return ReadStoredIconImages(bytes); });
}

const StoredIconImage* BestImageFor(const std::vector<StoredIconImage>& images, std::int32_t size)
{
    const StoredIconImage* best = nullptr;
    for (const StoredIconImage& image : images) {
        // The first image starts as the best, and an empty list gives null.
        if (!best || Serves(image, *best, size)) {
            best = &image;
        }
    }
    return best;
}

} // namespace picture
