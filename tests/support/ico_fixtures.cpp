/*
 * Turns IcoImageFixture and IcoFileFixture descriptions into ICO bytes. MakeIcoImage writes one
 * image as a BITMAPINFOHEADER, the padded colour table, then XOR rows and AND-mask rows, each
 * bottom row first, or writes the payload in their place. MakeIco writes the directory and one
 * entry per image, with offsets that follow the images in order and each field taken from the
 * fixture's override when one is set. SolidIco and IconOfWidths fill fixtures for common cases,
 * and PngPayload builds a minimal PNG to use as a payload.
 */
#include "tests/support/ico_fixtures.h"

#include "picture/ico_format.h"

#include <cstring>
#include <utility>


namespace testsupport {

namespace {

// Appends the object representation of value, all sizeof bytes of it, so header structs go out in
// their in-memory layout.
template <typename T>
void Append(Bytes& bytes, const T& value)
{
    // resize and copy rather than insert: GCC 12 at -O2 warns falsely about insert's memmove.
    const std::size_t at = bytes.size();
    bytes.resize(at + sizeof value);
    std::memcpy(bytes.data() + at, &value, sizeof value);
}

std::size_t Stride(int width, int bitCount)
{
    // Bytes per row, rounded up to whole 32-bit words: 16 pixels at 1 bit give (16 + 31) / 32 * 4
    // = 4 bytes, and 3 pixels at 24 bits give (72 + 31) / 32 * 4 = 12.
    return (static_cast<std::size_t>(width) * bitCount + 31) / 32 * 4;
}

// Stores `value` as pixel x of a row, packed from the most significant bit
// below 8 bits, little-endian from 8 bits up.
void Put(std::uint8_t* row, int x, int bitCount, std::uint32_t value)
{
    if (bitCount <= 0)
        return;
    if (bitCount < 8) {
        // At 4 bits, x = 2 starts at bit 8, so shift is 4 and the value lands in the high nibble
        // of byte 1, while x = 3 takes its low nibble; bits outside mask keep what the row held.
        const int bit = x * bitCount;
        const int shift = 8 - bitCount - bit % 8;
        const auto mask = static_cast<std::uint8_t>(((1u << bitCount) - 1) << shift);
        row[bit / 8] = static_cast<std::uint8_t>((row[bit / 8] & ~mask) | ((value << shift) & mask));
        return;
    }
    // Writes bitCount / 8 bytes per pixel, least significant first, so 0xAARRGGBB at 32 bits is
    // stored as BB, GG, RR, AA.
    for (int i = 0; i < bitCount / 8; ++i)
        row[x * (bitCount / 8) + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// CRC-32 as PNG chunks carry it.
std::uint32_t Crc32(const Bytes& bytes)
{
    std::uint32_t crc = 0xFFFFFFFF;
    for (std::uint8_t byte : bytes) {
        crc ^= byte;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
    }
    return ~crc;
}

// A PNG chunk: big-endian length, then type and data as given, then their CRC.
void AppendChunk(Bytes& png, const Bytes& typeAndData)
{
    // The length counts only the data, not the four type bytes, while the CRC covers both type and
    // data.
    const auto length = static_cast<std::uint32_t>(typeAndData.size() - 4);
    const std::uint32_t crc = Crc32(typeAndData);
    for (int shift : {24, 16, 8, 0})
        png.push_back(static_cast<std::uint8_t>(length >> shift));
    png.insert(png.end(), typeAndData.begin(), typeAndData.end());
    for (int shift : {24, 16, 8, 0})
        png.push_back(static_cast<std::uint8_t>(crc >> shift));
}

int TableEntries(const IcoImageFixture& image)
{
    // An image of 8 bits or fewer has 2^bitCount table entries (256 at 8 bits); deeper images have
    // none.
    return image.bitCount <= 8 ? 1 << image.bitCount : 0;
}

} // namespace

Bytes MakeIcoImage(const IcoImageFixture& image)
{
    // A payload replaces the whole image, so the header, table, pixel and mask settings are all
    // ignored.
    if (image.payload)
        return *image.payload;
    const int size = image.size;
    Bytes bytes;
    platform::BITMAPINFOHEADER header{};
    header.biSize = image.headerSize.value_or(40);
    header.biWidth = image.headerWidth.value_or(size);
    // The height counts XOR and AND rows together, hence twice the size.
    header.biHeight = image.headerHeight.value_or(2 * size);
    header.biPlanes = 1;
    header.biBitCount = static_cast<std::uint16_t>(image.bitCount);
    header.biCompression = image.compression;
    Append(bytes, header);

    if (image.withColourImage) {
        const int entries = TableEntries(image);
        // Entries past the colours given are written as zero RGBQUADs.
        for (int i = 0; i < entries; ++i)
            Append(bytes, i < static_cast<int>(image.colours.size()) ? image.colours[i] : platform::RGBQUAD{});
        const std::size_t stride = Stride(size, image.bitCount);
        // Rows are written bottom up, so the y passed to pixel counts from the top.
        for (int y = size - 1; y >= 0; --y) {
            Bytes row(stride, 0);
            for (int x = 0; x < size; ++x)
                Put(row.data(), x, image.bitCount, image.pixel ? image.pixel(x, y) : 0);
            bytes.insert(bytes.end(), row.begin(), row.end());
        }
    }
    const std::size_t maskStride = Stride(size, 1);
    for (int y = size - 1; y >= 0; --y) {
        Bytes row(maskStride, 0);
        for (int x = 0; x < size; ++x)
            Put(row.data(), x, 1, image.transparent && image.transparent(x, y) ? 1 : 0);
        bytes.insert(bytes.end(), row.begin(), row.end());
    }
    return bytes;
}

Bytes MakeIco(const IcoFileFixture& file)
{
    Bytes head;
    Append(head, picture::ICONDIR{file.reserved, file.type,
                                  file.count.value_or(static_cast<std::uint16_t>(file.images.size()))});
    Bytes data;
    // The first image starts after the 6-byte directory header and one 16-byte entry per image,
    // and each later one after the bytes of those before it, whatever imageOffset claims.
    std::uint32_t offset = static_cast<std::uint32_t>(6 + 16 * file.images.size());
    for (const IcoImageFixture& image : file.images) {
        const Bytes bytes = MakeIcoImage(image);
        const int entries = TableEntries(image);
        picture::ICONDIRENTRY entry{};
        entry.bWidth = image.widthByte.value_or(static_cast<std::uint8_t>(image.size));
        entry.bHeight = image.heightByte.value_or(static_cast<std::uint8_t>(image.size));
        entry.bColorCount = image.colourCount.value_or(static_cast<std::uint8_t>(entries % 256));
        // The table size is split across the two bytes: 256 entries give colourCount 0 and
        // reserved 1.
        entry.bReserved = image.reservedByte.value_or(static_cast<std::uint8_t>(entries / 256));
        entry.wPlanes = 1;
        entry.wBitCount = static_cast<std::uint16_t>(image.bitCount);
        entry.dwBytesInRes = image.bytesInRes.value_or(static_cast<std::uint32_t>(bytes.size()));
        entry.dwImageOffset = image.imageOffset.value_or(offset);
        Append(head, entry);
        data.insert(data.end(), bytes.begin(), bytes.end());
        offset += static_cast<std::uint32_t>(bytes.size());
    }
    head.insert(head.end(), data.begin(), data.end());
    return head;
}

Bytes SolidIco(int size, std::uint32_t argb)
{
    IcoImageFixture image;
    image.size = size;
    image.pixel = [argb](int, int) { return argb; };
    IcoFileFixture file;
    file.images.push_back(std::move(image));
    return MakeIco(file);
}

Bytes PngPayload(int size)
{
    Bytes png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    Bytes header = {'I', 'H', 'D', 'R'};
    for (int value : {size, size})
        for (int shift : {24, 16, 8, 0})
            header.push_back(static_cast<std::uint8_t>(value >> shift));
    header.insert(header.end(), {8, 6, 0, 0, 0}); // 8-bit RGBA, no interlace
    AppendChunk(png, header);
    AppendChunk(png, {'I', 'E', 'N', 'D'});
    return png;
}

Bytes IconOfWidths(const std::vector<int>& widths)
{
    IcoFileFixture file;
    for (std::size_t i = 0; i < widths.size(); ++i) {
        IcoImageFixture image;
        image.size = widths[i];
        // The green byte is 0x10 * (i + 1), so image 0 is 0xFF001000 and image 2 is 0xFF003000.
        const std::uint32_t argb = 0xFF000000u | (0x10u * static_cast<std::uint32_t>(i + 1) << 8);
        image.pixel = [argb](int, int) { return argb; };
        file.images.push_back(image);
    }
    return MakeIco(file);
}

} // namespace testsupport
