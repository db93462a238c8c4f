/*
 * Builds BMP byte images in memory for tests from a BmpShape recipe. MakeBmp writes the info
 * header (PutInfoHeader), the colour table, any masks that did not fit in the header, the gap
 * bytes and then the pixel block, and puts the optional 14-byte file header in front once the
 * pixel offset and total length are known. bmp24 and bmp8 fill a pixel block from a per-pixel
 * callback, storing rows bottom-up or top-down by the sign of the height, and hand it to MakeBmp.
 * RowSize and PixelBlockSize give the padded sizes that the default pixel block uses.
 */
#include "tests/support/bmp_fixtures.h"

#include <algorithm>
#include <cstdlib>

namespace testsupport {

namespace {

// Little-endian: low byte first, and only the low 16 bits of `value` are written.
void Put16(Bytes& out, std::uint32_t value)
{
    out.push_back(static_cast<std::uint8_t>(value));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}

void Put32(Bytes& out, std::uint32_t value)
{
    Put16(out, value & 0xFFFF);
    Put16(out, value >> 16);
}

// Entries are stored blue, green, red; the reserved byte is left out for the 3-byte entries of a
// core header.
void PutColour(Bytes& out, const platform::RGBQUAD& colour, bool threeBytes)
{
    out.push_back(colour.rgbBlue);
    out.push_back(colour.rgbGreen);
    out.push_back(colour.rgbRed);
    if (!threeBytes) {
        out.push_back(colour.rgbReserved);
    }
}

// How many of the masks a header longer than 40 bytes holds.
std::size_t MasksInHeader(const BmpShape& recipe)
{
    if (recipe.headerSize <= 40) {
        return 0;
    }
    // Each mask takes 4 bytes after the 40 fixed bytes, so a 52-byte header holds (52 - 40) / 4 =
    // 3 and a 108-byte header up to 17, capped by how many masks the recipe has.
    return std::min<std::size_t>(recipe.masks.size(), (recipe.headerSize - 40) / 4);
}

void PutInfoHeader(Bytes& out, const BmpShape& recipe)
{
    // The core layout has 16-bit width and height and ends after the bit count, with no
    // compression, colour counts or masks.
    if (recipe.headerSize == 12) {
        Put32(out, 12);
        Put16(out, static_cast<std::uint32_t>(recipe.width) & 0xFFFF);
        Put16(out, static_cast<std::uint32_t>(recipe.height) & 0xFFFF);
        Put16(out, recipe.planes);
        Put16(out, recipe.bitCount);
        return;
    }
    // Remembered so the padding loop below measures only this header, not the file header already
    // in `out`.
    const std::size_t start = out.size();
    Put32(out, recipe.headerSize);
    Put32(out, static_cast<std::uint32_t>(recipe.width));
    Put32(out, static_cast<std::uint32_t>(recipe.height));
    Put16(out, recipe.planes);
    Put16(out, recipe.bitCount);
    Put32(out, recipe.compression);
    Put32(out, 0);    // biSizeImage
    Put32(out, 2835); // 72 dpi
    Put32(out, 2835);
    Put32(out, recipe.clrUsed);
    Put32(out, 0); // biClrImportant
    for (std::size_t i = 0; i < MasksInHeader(recipe); ++i) {
        Put32(out, recipe.masks[i]);
    }
    // Pads a header longer than its written fields (for example 124 bytes with four masks) with
    // zeros up to headerSize; a headerSize below 40 adds nothing here.
    while (out.size() - start < recipe.headerSize) {
        out.push_back(0);
    }
}

} // namespace

std::size_t RowSize(std::int64_t width, int bitCount)
{
    // Rounds the bit length up to whole 32-bit words: width 3 at 24 bits gives (72 + 31) / 32 * 4
    // = 12 bytes.
    return static_cast<std::size_t>((width * bitCount + 31) / 32 * 4);
}

std::size_t PixelBlockSize(const BmpShape& recipe)
{
    // Mirrors what PutInfoHeader stores, so a core header's size uses the truncated 16-bit values
    // and a 40-byte header counts a top-down (negative) height by its magnitude.
    const std::int64_t width = recipe.headerSize == 12 ? (recipe.width & 0xFFFF) : recipe.width;
    const std::int64_t height = recipe.headerSize == 12 ? (recipe.height & 0xFFFF) : std::llabs(recipe.height);
    if (width <= 0) {
        return 0;
    }
    return RowSize(width, recipe.bitCount) * static_cast<std::size_t>(height);
}

Bytes PatternBytes(std::size_t count, std::uint8_t seed)
{
    Bytes bytes(count);
    for (std::size_t i = 0; i < count; ++i) {
        // Values stay in 1..251, so no byte is zero; consecutive bytes differ by 37 modulo 251 and
        // so never repeat.
        bytes[i] = static_cast<std::uint8_t>((i * 37 + seed) % 251 + 1);
    }
    return bytes;
}

Bytes MakeBmp(const BmpShape& recipe)
{
    const bool core = recipe.headerSize == 12;
    Bytes body;
    PutInfoHeader(body, recipe);
    for (const platform::RGBQUAD& colour : recipe.colours) {
        PutColour(body, colour, core);
    }
    // Masks that MasksInHeader did not place inside the header follow the colour table, which
    // covers all masks for a plain 40-byte header.
    for (std::size_t i = MasksInHeader(recipe); i < recipe.masks.size(); ++i) {
        Put32(body, recipe.masks[i]);
    }
    body.insert(body.end(), recipe.gapBytes.begin(), recipe.gapBytes.end());

    const std::size_t fileHeaderSize = recipe.fileHeader ? 14 : 0;
    // The body is complete here, so this is the real pixel offset used as the default bfOffBits.
    const std::size_t pixelStart = fileHeaderSize + body.size();
    const Bytes pixels = recipe.pixels ? *recipe.pixels : PatternBytes(PixelBlockSize(recipe));

    Bytes out;
    if (recipe.fileHeader) {
        out.push_back('B');
        out.push_back('M');
        // The default bfSize is the full length before any truncation below.
        Put32(out, recipe.fileSize.value_or(static_cast<std::uint32_t>(pixelStart + pixels.size())));
        Put32(out, 0); // reserved
        Put32(out, recipe.offBits.value_or(static_cast<std::uint32_t>(pixelStart)));
    }
    out.insert(out.end(), body.begin(), body.end());
    out.insert(out.end(), pixels.begin(), pixels.end());
    // A truncation length at or beyond the finished size leaves the bytes unchanged.
    if (recipe.truncateAt && *recipe.truncateAt < out.size()) {
        out.resize(*recipe.truncateAt);
    }
    return out;
}

Bytes bmp24(std::int32_t width, std::int32_t height, const PixelFn& pixel)
{
    BmpShape recipe;
    recipe.width = width;
    recipe.height = height;
    const int rows = std::abs(height);
    const std::size_t rowSize = RowSize(width, 24);
    Bytes pixels(rowSize * static_cast<std::size_t>(rows), 0);
    for (int y = 0; y < rows; ++y) {
        // The caller's y counts from the top; in a bottom-up file the top row is stored last, so y
        // = 0 of a 2-row picture goes to stored row 1.
        const int stored = height < 0 ? y : rows - 1 - y;
        // The rows start zeroed, so the padding bytes past 3 * width stay zero.
        std::uint8_t* row = pixels.data() + static_cast<std::size_t>(stored) * rowSize;
        for (int x = 0; x < width; ++x) {
            const platform::COLORREF colour = pixel(x, y);
            row[3 * x + 0] = platform::GetBValue(colour);
            row[3 * x + 1] = platform::GetGValue(colour);
            row[3 * x + 2] = platform::GetRValue(colour);
        }
    }
    recipe.pixels = std::move(pixels);
    return MakeBmp(recipe);
}

Bytes bmp8(std::int32_t width, std::int32_t height, const std::vector<platform::RGBQUAD>& colours,
           const std::function<std::uint8_t(int x, int y)>& index)
{
    BmpShape recipe;
    recipe.bitCount = 8;
    recipe.width = width;
    recipe.height = height;
    recipe.colours = colours;
    const int rows = std::abs(height);
    const std::size_t rowSize = RowSize(width, 8);
    Bytes pixels(rowSize * static_cast<std::size_t>(rows), 0);
    for (int y = 0; y < rows; ++y) {
        // Same row order as bmp24: top-down only when the height is negative.
        const int stored = height < 0 ? y : rows - 1 - y;
        std::uint8_t* row = pixels.data() + static_cast<std::size_t>(stored) * rowSize;
        for (int x = 0; x < width; ++x) {
            row[x] = index(x, y);
        }
    }
    recipe.pixels = std::move(pixels);
    return MakeBmp(recipe);
}

std::vector<platform::RGBQUAD> DistinctColours(int n)
{
    std::vector<platform::RGBQUAD> colours;
    for (int i = 0; i < n; ++i) {
        colours.push_back({static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(2 * i),
                           static_cast<std::uint8_t>(255 - i), 0});
    }
    return colours;
}

} // namespace testsupport
