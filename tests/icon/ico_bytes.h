#pragma once
// Reads the bytes of an .ico file back for the writer's tests, by itself, so a
// test can check what the writer put there without asking the writer: the
// directory, each image's header, colour table, XOR image and AND mask, and the
// colour and transparency of any pixel.

#include "picture/ico_format.h"
#include "platform/gdi_types.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace ico_test {

using Bytes = std::vector<std::uint8_t>;

inline std::uint32_t RowBytes(std::int64_t width, int bits)
{
    return static_cast<std::uint32_t>((width * bits + 31) / 32 * 4);
}

struct IcoImage {
    picture::ICONDIRENTRY entry{};
    platform::BITMAPINFOHEADER header{};
    std::vector<platform::RGBQUAD> table;
    Bytes xorImage;
    Bytes andMask;

    int Width() const { return header.biWidth; }
    // Rows of the XOR image: the whole mask of a monochrome icon, else half of biHeight.
    int XorRows() const { return Monochrome() ? header.biHeight : header.biHeight / 2; }
    bool Monochrome() const { return header.biBitCount == 1 && entry.bHeight == (header.biHeight & 0xFF); }
    std::uint32_t Stride() const { return RowBytes(header.biWidth, header.biBitCount); }
    std::uint32_t MaskStride() const { return RowBytes(header.biWidth, 1); }

    // Row y counted from the top; the file holds the bottom row first.
    const std::uint8_t* XorRow(int y) const { return xorImage.data() + (XorRows() - 1 - y) * Stride(); }
    const std::uint8_t* AndRow(int y) const { return andMask.data() + (XorRows() - 1 - y) * MaskStride(); }

    bool AndBit(int x, int y) const { return (AndRow(y)[x / 8] >> (7 - x % 8)) & 1; }
    // The raw pixel: a colour-table index up to 8 bits, else the packed value.
    std::uint32_t Raw(int x, int y) const
    {
        const std::uint8_t* row = XorRow(y);
        const int bits = header.biBitCount;
        switch (bits) {
        case 1:
        case 4:
        case 8: {
            const int bit = x * bits;
            return (row[bit / 8] >> (8 - bits - bit % 8)) & ((1u << bits) - 1);
        }
        case 16:
            return row[2 * x] | (row[2 * x + 1] << 8);
        case 24:
            return row[3 * x] | (row[3 * x + 1] << 8) | (row[3 * x + 2] << 16);
        default:
            return row[4 * x] | (row[4 * x + 1] << 8) | (row[4 * x + 2] << 16) |
                   (static_cast<std::uint32_t>(row[4 * x + 3]) << 24);
        }
    }
    // The colour as 0x00BBGGRR (platform::RGB).
    platform::COLORREF Color(int x, int y) const
    {
        const std::uint32_t raw = Raw(x, y);
        if (header.biBitCount <= 8) {
            const platform::RGBQUAD q = table.at(raw);
            return platform::RGB(q.rgbRed, q.rgbGreen, q.rgbBlue);
        }
        if (header.biBitCount == 16) {
            const auto five = [](std::uint32_t v) { return static_cast<std::uint8_t>((v << 3) | (v >> 2)); };
            return platform::RGB(five((raw >> 10) & 31), five((raw >> 5) & 31), five(raw & 31));
        }
        return platform::RGB(static_cast<std::uint8_t>(raw >> 16), static_cast<std::uint8_t>(raw >> 8),
                             static_cast<std::uint8_t>(raw));
    }
    std::uint8_t FourthByte(int x, int y) const { return static_cast<std::uint8_t>(Raw(x, y) >> 24); }
};

struct IcoFile {
    picture::ICONDIR dir{};
    std::vector<IcoImage> images;
    std::string error; // why the bytes are not a well-formed icon file; empty when they are
};

// Splits the bytes into their parts and checks that they agree: every entry's
// dwBytesInRes is exactly its header, table, XOR image and AND mask, the images
// follow the directory and each other with nothing between, and the file ends
// with the last image.
inline IcoFile ParseIco(const Bytes& bytes)
{
    IcoFile file;
    auto fail = [&](std::string why) {
        file.error = std::move(why);
        return file;
    };
    if (bytes.size() < sizeof file.dir)
        return fail("shorter than the directory header");
    std::memcpy(&file.dir, bytes.data(), sizeof file.dir);
    std::size_t expectedOffset = sizeof file.dir + sizeof(picture::ICONDIRENTRY) * file.dir.idCount;
    if (bytes.size() < expectedOffset)
        return fail("shorter than the directory");
    for (int i = 0; i < file.dir.idCount; ++i) {
        IcoImage image;
        std::memcpy(&image.entry, bytes.data() + 6 + 16 * i, sizeof image.entry);
        const std::string name = "image " + std::to_string(i);
        if (image.entry.dwImageOffset != expectedOffset)
            return fail(name + " starts at " + std::to_string(image.entry.dwImageOffset) + ", not right after " +
                        std::to_string(expectedOffset));
        const std::size_t start = image.entry.dwImageOffset;
        if (start + 40 > bytes.size())
            return fail(name + " has no room for its header");
        std::memcpy(&image.header, bytes.data() + start, sizeof image.header);
        const int bits = image.header.biBitCount;
        const std::size_t tableEntries = bits <= 8 ? (std::size_t{1} << bits) : 0;
        const int rows = image.XorRows();
        const std::size_t xorBytes = std::size_t{image.Stride()} * rows;
        const std::size_t andBytes = std::size_t{image.MaskStride()} * rows;
        const std::size_t total = 40 + 4 * tableEntries + xorBytes + andBytes;
        if (image.entry.dwBytesInRes != total)
            return fail(name + ": dwBytesInRes " + std::to_string(image.entry.dwBytesInRes) + ", its parts " +
                        std::to_string(total));
        if (start + total > bytes.size())
            return fail(name + " runs past the end of the file");
        const std::uint8_t* p = bytes.data() + start + 40;
        image.table.resize(tableEntries);
        if (tableEntries != 0)
            std::memcpy(image.table.data(), p, 4 * tableEntries);
        p += 4 * tableEntries;
        image.xorImage.assign(p, p + xorBytes);
        p += xorBytes;
        image.andMask.assign(p, p + andBytes);
        expectedOffset = start + total;
        file.images.push_back(std::move(image));
    }
    if (expectedOffset != bytes.size())
        return fail("the file is " + std::to_string(bytes.size()) + " bytes, its images end at " +
                    std::to_string(expectedOffset));
    return file;
}

} // namespace ico_test
