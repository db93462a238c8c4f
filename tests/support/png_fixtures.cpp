/*
 * Writes PNG files by hand. MakePng prefixes each row with filter byte 0, wraps the rows in zlib
 * stored blocks, and writes the IHDR, IDAT and IEND chunks, each through PngChunk with its CRC-32.
 * The edit helpers rely on MakePng's layout, in which the signature and the 13-byte IHDR take the
 * first 33 bytes. IconOfOneImage wraps a picture into a one-image icon through MakeIco.
 */
#include "tests/support/png_fixtures.h"

#include "tests/support/ico_fixtures.h"

#include <algorithm>
#include <array>
#include <utility>

namespace testsupport {

namespace {

std::uint32_t Crc32(const std::uint8_t* data, std::size_t size)
{
    // The CRC-32 table for the reflected polynomial 0xEDB88320 is built once, on the first call.
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    std::uint32_t crc = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < size; ++i)
        crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

void PutBe32(PngBytes& out, std::uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<std::uint8_t>(value >> shift));
}

// zlib data of `raw` in stored blocks of at most 65535 bytes.
std::vector<std::uint8_t> Stored(const std::vector<std::uint8_t>& raw)
{
    // 0x78 0x01 is a zlib header for deflate with a 32 KiB window. As a 16-bit value, 30721 = 31 *
    // 991, the multiple of 31 that zlib requires.
    std::vector<std::uint8_t> z = {0x78, 0x01};
    std::size_t at = 0;
    // A do loop, so empty raw data still gives one final block of length 0.
    do {
        const std::size_t n = std::min<std::size_t>(65535, raw.size() - at);
        // Each block starts with BFINAL, set only on the last block, and type 0 (stored), followed
        // by LEN and its complement NLEN, both little-endian.
        z.push_back(at + n == raw.size() ? 1 : 0);
        z.push_back(static_cast<std::uint8_t>(n));
        z.push_back(static_cast<std::uint8_t>(n >> 8));
        z.push_back(static_cast<std::uint8_t>(~n));
        z.push_back(static_cast<std::uint8_t>(~n >> 8));
        z.insert(z.end(), raw.begin() + static_cast<std::ptrdiff_t>(at), raw.begin() + static_cast<std::ptrdiff_t>(at + n));
        at += n;
    } while (at < raw.size());
    // The Adler-32 of the uncompressed data, big-endian, ends the zlib stream.
    std::uint32_t a = 1, b = 0;
    for (std::uint8_t byte : raw) {
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    }
    PutBe32(z, b << 16 | a);
    return z;
}

std::vector<std::uint8_t> HeaderBody(std::uint32_t width, std::uint32_t height)
{
    PngBytes body;
    PutBe32(body, width);
    PutBe32(body, height);
    body.insert(body.end(), {8, 6, 0, 0, 0}); // 8-bit RGBA, deflate, no filter method, not interlaced
    return body;
}

} // namespace

PngBytes PngChunk(const std::string& type, const std::vector<std::uint8_t>& body)
{
    PngBytes chunk;
    PutBe32(chunk, static_cast<std::uint32_t>(body.size()));
    chunk.insert(chunk.end(), type.begin(), type.end());
    chunk.insert(chunk.end(), body.begin(), body.end());
    // The CRC covers the type and body but not the 4-byte length.
    PutBe32(chunk, Crc32(chunk.data() + 4, chunk.size() - 4));
    return chunk;
}

PngBytes MakePng(std::uint32_t width, std::uint32_t height, const std::vector<std::uint8_t>& rgba)
{
    std::vector<std::uint8_t> raw;
    for (std::uint32_t y = 0; y < height; ++y) {
        raw.push_back(0); // no filter
        // rgba must hold width * height * 4 bytes.
        const auto row = rgba.begin() + static_cast<std::ptrdiff_t>(std::size_t{y} * width * 4);
        raw.insert(raw.end(), row, row + static_cast<std::ptrdiff_t>(width * 4));
    }
    PngBytes png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    for (const PngBytes& chunk : {PngChunk("IHDR", HeaderBody(width, height)), PngChunk("IDAT", Stored(raw)),
                                  PngChunk("IEND", {})})
        png.insert(png.end(), chunk.begin(), chunk.end());
    return png;
}

PngBytes WithChunkAfterHeader(const PngBytes& png, const PngBytes& chunk)
{
    // 33 = 8 signature bytes + the IHDR's 4 length + 4 type + 13 body + 4 CRC bytes; its CRC
    // starts at 8 + 4 + 4 + 13 = 29.
    PngBytes out(png.begin(), png.begin() + 33); // signature and IHDR
    out.insert(out.end(), chunk.begin(), chunk.end());
    out.insert(out.end(), png.begin() + 33, png.end());
    return out;
}

PngBytes WithHeaderSize(const PngBytes& png, std::uint32_t width, std::uint32_t height)
{
    // The IDAT data is kept as it was, so the new header can disagree with the pixels.
    PngBytes out(png.begin(), png.begin() + 8);
    const PngBytes header = PngChunk("IHDR", HeaderBody(width, height));
    out.insert(out.end(), header.begin(), header.end());
    out.insert(out.end(), png.begin() + 33, png.end());
    return out;
}

PngBytes IconOfOneImage(std::uint8_t widthByte, const PngBytes& image)
{
    IcoImageFixture entry;
    entry.widthByte = entry.heightByte = widthByte;
    entry.payload = image;
    IcoFileFixture file;
    file.images.push_back(std::move(entry));
    return MakeIco(file);
}

} // namespace testsupport
