#include "convert/icon_entries.h"

#include "convert/icon_pixels.h"
#include "convert/png_writer.h"
#include "icon/icon_object.h"
#include "picture/rgba/ico_reader.h"
#include "platform/atomic_file.h"
#include "platform/dib_layout.h"
#include "platform/stream.h"

#include <cstring>
#include <limits>

namespace convert {

namespace {

using picture::ICONDIR;
using picture::ICONDIRENTRY;

constexpr std::uint8_t kAlphaHalf = 128;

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

void Append(std::vector<std::uint8_t>& out, const void* data, std::size_t size)
{
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    out.insert(out.end(), bytes, bytes + size);
}

} // namespace

platform::Expected<IconEntry> WindowEntry(platform::UniqueIcon handle)
{
    const auto object = icon::TIconObject::CreateIconObject();
    object->SetHandle(handle.Release()); // the icon object owns it from here
    if (object->IsEmpty()) {
        return platform::Failure{"no icon was made"};
    }
    icon::TIconObject* const list[] = {object.get()};
    platform::TMemoryStream stream;
    const icon::IcoSaveResult written = icon::WriteIcons(list, 0, stream);
    if (!written.written) {
        return platform::Failure{written.diagnostic};
    }
    const std::vector<std::uint8_t>& bytes = stream.Bytes();
    constexpr std::size_t kHead = sizeof(ICONDIR) + sizeof(ICONDIRENTRY);
    IconEntry entry;
    std::memcpy(&entry.directory, bytes.data() + sizeof(ICONDIR), sizeof(ICONDIRENTRY));
    entry.data.assign(bytes.begin() + kHead, bytes.end());
    return entry;
}

IconEntry ClassicEntry(const picture::RgbaImage& image)
{
    const std::int32_t size = image.width;
    const auto rows = static_cast<std::size_t>(size);
    const auto maskRow = static_cast<std::size_t>(platform::RowSizeOf(size, 1));
    const std::size_t xorBytes = rows * rows * 4;
    platform::BITMAPINFOHEADER header{};
    header.biSize = sizeof header;
    header.biWidth = size;
    header.biHeight = 2 * size;
    header.biPlanes = 1;
    header.biBitCount = 32;
    header.biCompression = platform::BI_RGB;
    header.biSizeImage = static_cast<std::uint32_t>(xorBytes + maskRow * rows);

    IconEntry entry;
    entry.data.assign(sizeof header + xorBytes + maskRow * rows, 0);
    std::memcpy(entry.data.data(), &header, sizeof header);
    std::uint8_t* const colour = entry.data.data() + sizeof header;
    std::uint8_t* const mask = colour + xorBytes;
    for (std::size_t row = 0; row < rows; ++row) {
        const auto y = static_cast<std::int32_t>(rows - 1 - row); // bottom row first
        for (std::int32_t x = 0; x < size; ++x) {
            const std::uint8_t* p = image.Pixel(x, y);
            std::uint8_t* out = colour + (row * rows + static_cast<std::size_t>(x)) * 4;
            if (p[3] != 0) { // fully transparent stays 0, 0, 0, 0
                out[0] = p[2];
                out[1] = p[1];
                out[2] = p[0];
                out[3] = p[3];
            }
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
    picture::RgbaImage cleared = image;
    ClearTransparent(cleared);
    platform::Expected<std::vector<std::uint8_t>> png = EncodePng(cleared);
    if (!png) {
        return platform::Failure{png.Diagnostic()};
    }
    IconEntry entry;
    entry.data = std::move(*png);
    entry.directory = TrueColourEntry(image.width, entry.data.size());
    return entry;
}

platform::Expected<picture::RgbaImage> MaskedPixelsOf(const IconEntry& entry)
{
    platform::Expected<picture::RgbaImage> pixels = picture::DecodeIconDib(entry.data, true);
    if (pixels) {
        ClearTransparent(*pixels);
    }
    return pixels;
}

icon::IcoSaveResult WriteIconEntries(std::span<const IconEntry> entries, platform::TAtomicFileStream& file)
{
    if (entries.empty() || entries.size() > std::numeric_limits<std::uint16_t>::max()) {
        return {false, "an icon file holds 1 to 65535 images, not " + std::to_string(entries.size())};
    }
    std::vector<std::uint8_t> bytes;
    const ICONDIR head{0, picture::kIcoTypeIcon, static_cast<std::uint16_t>(entries.size())};
    Append(bytes, &head, sizeof head);
    std::uint64_t offset = sizeof head + entries.size() * sizeof(ICONDIRENTRY);
    for (const IconEntry& entry : entries) {
        if (offset + entry.data.size() > std::numeric_limits<std::uint32_t>::max()) {
            return {false, "the icons are too large for an ICO file"};
        }
        ICONDIRENTRY directory = entry.directory;
        directory.dwImageOffset = static_cast<std::uint32_t>(offset);
        Append(bytes, &directory, sizeof directory);
        offset += entry.data.size();
    }
    for (const IconEntry& entry : entries) {
        Append(bytes, entry.data.data(), entry.data.size());
    }
    const std::int64_t written = file.Write(bytes.data(), static_cast<std::int64_t>(bytes.size()));
    if (written != static_cast<std::int64_t>(bytes.size())) {
        return {false, file.Diagnostic().empty() ? "short write: the file took " + std::to_string(written) + " of " +
                                                  std::to_string(bytes.size()) + " bytes"
                                            : file.Diagnostic()};
    }
    return {true, {}};
}

} // namespace convert
