/*
 * Builds the stored images of an icon file and writes them. A window icon's image is kept as the
 * window writes it. An RGBA image is laid out as a 32-bit DIB with an AND mask, or PNG-encoded
 * instead, and each is paired with a directory entry from TrueColourEntry. MaskedPixelsOf decodes
 * a classic entry back to pixels so that a window image can be stored again as PNG.
 * WriteIconEntries hands the finished entries to the ICO writer through a temporary file that the
 * caller commits.
 */
#include "convert/icon_entries.h"

#include "convert/icon_pixels.h"
#include "convert/png_writer.h"
#include "icon/ico_writer.h"
#include "picture/rgba/ico_reader.h"
#include "platform/atomic_file.h"
#include "platform/dib_layout.h"

#include <cstring>
#include <limits>

namespace convert {

namespace {

using picture::ICONDIRENTRY;

constexpr std::uint8_t kAlphaHalf = 128;

// Only the size bytes, one plane, 32 bits and the stored byte count are set; every other field
// stays zero, and the byte count is narrowed to 32 bits.
ICONDIRENTRY TrueColourEntry(std::int32_t size, std::size_t bytes)
{
    ICONDIRENTRY entry{};
    entry.bWidth = static_cast<std::uint8_t>(size & 0xFF); // 256 is stored as 0
    entry.bHeight = static_cast<std::uint8_t>(size & 0xFF);
    entry.wPlanes = 1;
    entry.wBitCount = 32;
    entry.dwBytesInRes = static_cast<std::uint32_t>(bytes);
    return entry;
}

} // namespace

platform::Expected<IconEntry> WindowEntry(platform::UniqueIcon handle)
{
    if (!handle) {
        return platform::Failure{"no icon was made"};
    }
    return icon::IconEntryOf(handle.Get());
}

// Only the width is read and used for both sides. The header's height is twice the size because an
// icon DIB counts the colour rows and the mask rows together.
IconEntry ClassicEntry(const picture::RgbaImage& image)
{
    const std::int32_t size = image.width;
    const auto rows = static_cast<std::size_t>(size);
    const auto maskRow = static_cast<std::size_t>(platform::RowSizeOf(size, 1));
    const std::size_t xorBytes = rows * rows * 4;
    const platform::BITMAPINFOHEADER header =
        platform::DibHeader(size, 2 * size, 32, static_cast<std::uint32_t>(xorBytes + maskRow * rows));

    IconEntry entry;
    // Zero-filled, so transparent colour pixels and unset mask bits need no writes; the layout is
    // header, then colour rows, then mask rows.
    entry.data.assign(sizeof header + xorBytes + maskRow * rows, 0);
    std::memcpy(entry.data.data(), &header, sizeof header);
    std::uint8_t* const colour = entry.data.data() + sizeof header;
    std::uint8_t* const mask = colour + xorBytes;
    for (std::size_t row = 0; row < rows; ++row) {
        const auto y = static_cast<std::int32_t>(rows - 1 - row); // bottom row first
        for (std::int32_t x = 0; x < size; ++x) {
            const std::uint8_t* p = image.Pixel(x, y);
            // Colour rows need no padding at 4 bytes per pixel; the output is in BGRA order,
            // swapping red and blue from the RGBA source.
            std::uint8_t* out = colour + (row * rows + static_cast<std::size_t>(x)) * 4;
            if (p[3] != 0) { // fully transparent stays 0, 0, 0, 0
                out[0] = p[2];
                out[1] = p[1];
                out[2] = p[0];
                out[3] = p[3];
            }
            // A mask bit is set for alpha 0 to 127, with the leftmost pixel in the top bit: x = 10
            // sets 0x80 >> 2 = 0x20 in byte 1 of the row.
            if (p[3] < kAlphaHalf) {
                mask[row * maskRow + static_cast<std::size_t>(x / 8)] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
            }
        }
    }
    entry.directory = TrueColourEntry(size, entry.data.size());
    return entry;
}

platform::Expected<IconEntry> PngEntry(const picture::RgbaImage& image)
{
    // Works on a copy so that the caller's image keeps its hidden colours, while the encoded PNG
    // stores fully transparent pixels as 0, 0, 0, 0.
    picture::RgbaImage cleared = image;
    ClearTransparent(cleared);
    platform::Expected<std::vector<std::uint8_t>> png = EncodePng(cleared);
    if (!png) {
        return platform::Failure{png.Diagnostic()};
    }
    IconEntry entry;
    entry.data = std::move(*png);
    // The directory size comes from the source width, so a 256 image is recorded the same way as a
    // classic one.
    entry.directory = TrueColourEntry(image.width, entry.data.size());
    return entry;
}

platform::Expected<picture::RgbaImage> MaskedPixelsOf(const IconEntry& entry)
{
    // A decode failure is passed back unchanged; only a successful decode is cleared.
    platform::Expected<picture::RgbaImage> pixels = picture::DecodeIconDib(entry.data, true);
    if (pixels) {
        ClearTransparent(*pixels);
    }
    return pixels;
}

platform::Outcome WriteIconEntries(std::span<const IconEntry> entries, platform::TAtomicFileStream& file)
{
    // The count must fit the directory's 16-bit count field, and zero entries are refused as well.
    if (entries.empty() || entries.size() > std::numeric_limits<std::uint16_t>::max()) {
        return platform::Failure{"an icon file holds 1 to 65535 images, not " + std::to_string(entries.size())};
    }
    platform::Outcome failed = icon::WriteIcoFile(file, entries);
    if (failed && !file.Diagnostic().empty()) {
        return platform::Failure{file.Diagnostic()}; // the system's reason says more than a short write
    }
    // A failure with no reason from the stream keeps the writer's own message.
    return failed;
}

} // namespace convert
