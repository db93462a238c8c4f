#include "picture/rgba/ico_reader.h"

#include "picture/rgba/dib_pixels.h"
#include "picture/rgba/file_bytes.h"
#include "picture/ico_format.h"
#include "picture/rgba/png_reader.h"
#include "platform/diagnostic.h"
#include "platform/dib_layout.h"

#include <cstring>

namespace picture {

namespace {

using platform::BITMAPINFOHEADER;

constexpr std::uint16_t kIcoTypeCursor = 2;

// Fully transparent where the AND mask has a 1.
void ApplyAndMask(RgbaImage& image, std::span<const std::uint8_t> mask)
{
    const std::int64_t rowBytes = platform::RowSizeOf(image.width, 1);
    for (std::int32_t row = 0; row < image.height; ++row) {
        const std::int32_t y = image.height - 1 - row;
        for (std::int32_t x = 0; x < image.width; ++x) {
            const std::int64_t at = row * rowBytes + x / 8;
            const bool transparent = at < static_cast<std::int64_t>(mask.size()) && ((mask[at] >> (7 - x % 8)) & 1);
            std::uint8_t* p = image.Pixel(x, y);
            p[3] = transparent ? 0 : 255;
        }
    }
}

bool AllAlphaZero(const RgbaImage& image)
{
    for (std::size_t i = 3; i < image.pixels.size(); i += 4) {
        if (image.pixels[i] != 0) {
            return false;
        }
    }
    return true;
}

} // namespace

Expected<RgbaImage> DecodeIconDib(std::span<const std::uint8_t> image, bool maskOnly)
{
    BITMAPINFOHEADER info{};
    if (image.size() < sizeof info) {
        return Failure{"too short for its header"};
    }
    std::memcpy(&info, image.data(), sizeof info);
    if (info.biSize < sizeof info || info.biSize > image.size()) {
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
    if (info.biHeight <= 0 || (info.biHeight % 2 != 0 && info.biHeight != info.biWidth)) {
        return Failure{"its height " + std::to_string(info.biHeight) + " is not twice a positive number"};
    }
    if (const Outcome problem = CheckDibLayout(layout)) {
        return Failure{problem->diagnostic};
    }
    std::size_t at = info.biSize;
    if (layout.bitCount <= 8) {
        const std::size_t full = std::size_t{1} << layout.bitCount;
        const std::size_t entries = info.biClrUsed == 0 || info.biClrUsed > full ? full : info.biClrUsed;
        if (at + entries * 4 > image.size()) {
            return Failure{"its colour table is cut short"};
        }
        for (std::size_t i = 0; i < entries; ++i) {
            const std::uint8_t* e = image.data() + at + i * 4;
            layout.palette.push_back({e[0], e[1], e[2], 0});
        }
        at += entries * 4;
    }
    const std::int64_t xorBytes = platform::RowSizeOf(layout.width, layout.bitCount) * layout.height;
    const std::int64_t andBytes = platform::RowSizeOf(layout.width, 1) * layout.height;
    if (static_cast<std::int64_t>(at) + xorBytes > static_cast<std::int64_t>(image.size())) {
        return Failure{"its colour image is cut short"};
    }
    if (layout.bitCount == 32) {
        layout.masks.alpha = 0xFF000000;
    }
    RgbaImage decoded = DecodeDib(layout, image.subspan(at, static_cast<std::size_t>(xorBytes)));
    if (layout.bitCount != 32 || maskOnly || AllAlphaZero(decoded)) {
        const std::size_t maskAt = at + static_cast<std::size_t>(xorBytes);
        const std::size_t available = maskAt < image.size() ? image.size() - maskAt : 0;
        ApplyAndMask(decoded, image.subspan(std::min(maskAt, image.size()),
                                            std::min<std::size_t>(available, static_cast<std::size_t>(andBytes))));
    }
    return decoded;
}

Expected<std::vector<RgbaImage>> ReadIconImages(std::span<const std::uint8_t> bytes)
{
    ICONDIR header{};
    if (bytes.size() < sizeof header) {
        return Failure{"File too short for the icon directory"};
    }
    std::memcpy(&header, bytes.data(), sizeof header);
    if (header.idReserved != 0 || (header.idType != kIcoTypeIcon && header.idType != kIcoTypeCursor)) {
        return Failure{"Not an icon or cursor file"};
    }
    if (header.idCount == 0) {
        return Failure{"The icon directory lists no images"};
    }
    std::vector<RgbaImage> images;
    std::uint64_t pixels = 0;
    for (int i = 0; i < header.idCount; ++i) {
        const std::size_t entryAt = sizeof header + std::size_t(i) * sizeof(ICONDIRENTRY);
        ICONDIRENTRY entry{};
        if (entryAt + sizeof entry > bytes.size()) {
            return Failure{"Icon directory cut short at entry " + std::to_string(i)};
        }
        std::memcpy(&entry, bytes.data() + entryAt, sizeof entry);
        const std::string name = "Icon image " + std::to_string(i);
        if (entry.dwImageOffset >= bytes.size() || entry.dwBytesInRes > bytes.size() - entry.dwImageOffset) {
            return Failure{name + " lies beyond the end of the file"};
        }
        const std::span<const std::uint8_t> data = bytes.subspan(entry.dwImageOffset, entry.dwBytesInRes);
        Expected<RgbaImage> image = HasPngSignature(data) ? ReadPng(data) : DecodeIconDib(data, false);
        if (!image) {
            return Failure{platform::Explained(name, image.Diagnostic())};
        }
        const std::int32_t directoryWidth = entry.bWidth == 0 ? 256 : entry.bWidth;
        if (image->width != directoryWidth && image->width <= 255) {
            return Failure{name + " is " + std::to_string(image->width) + " pixels wide; its directory entry says " +
                           std::to_string(directoryWidth)};
        }
        // Images of one file together stay within the one-picture cap.
        pixels += std::uint64_t(image->width) * std::uint64_t(image->height);
        if (pixels > kMaxPicturePixels) {
            return Failure{"The icon's images are more than " + std::to_string(kMaxPicturePixels) + " pixels in all"};
        }
        images.push_back(std::move(*image));
    }
    return images;
}

Expected<std::vector<RgbaImage>> ReadIconImagesFile(const std::string& path)
{
    return ReadFileWith(path, [](std::span<const std::uint8_t> bytes) { return ReadIconImages(bytes); });
}

const RgbaImage* BestImageFor(const std::vector<RgbaImage>& images, std::int32_t size)
{
    const RgbaImage* smallestFitting = nullptr;
    const RgbaImage* widest = nullptr;
    for (const RgbaImage& image : images) {
        if (image.width >= size && (!smallestFitting || image.width < smallestFitting->width)) {
            smallestFitting = &image;
        }
        if (!widest || image.width > widest->width) {
            widest = &image;
        }
    }
    return smallestFitting ? smallestFitting : widest;
}

} // namespace picture
