#include "tests/support/bmp_fixtures.h"

#include <cstdlib>

namespace testsupport {

namespace {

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

void PutColour(Bytes& out, const platform::RGBQUAD& colour, bool threeBytes)
{
    out.push_back(colour.rgbBlue);
    out.push_back(colour.rgbGreen);
    out.push_back(colour.rgbRed);
    if (!threeBytes) {
        out.push_back(colour.rgbReserved);
    }
}

void PutInfoHeader(Bytes& out, const BmpSpec& spec)
{
    if (spec.headerSize == 12) {
        Put32(out, 12);
        Put16(out, static_cast<std::uint32_t>(spec.width) & 0xFFFF);
        Put16(out, static_cast<std::uint32_t>(spec.height) & 0xFFFF);
        Put16(out, spec.planes);
        Put16(out, spec.bitCount);
        return;
    }
    const std::size_t start = out.size();
    Put32(out, spec.headerSize);
    Put32(out, static_cast<std::uint32_t>(spec.width));
    Put32(out, static_cast<std::uint32_t>(spec.height));
    Put16(out, spec.planes);
    Put16(out, spec.bitCount);
    Put32(out, spec.compression);
    Put32(out, 0);    // biSizeImage
    Put32(out, 2835); // 72 dpi
    Put32(out, 2835);
    Put32(out, spec.clrUsed);
    Put32(out, 0); // biClrImportant
    while (out.size() - start < spec.headerSize) {
        out.push_back(0);
    }
}

} // namespace

std::size_t RowSize(std::int64_t width, int bitCount)
{
    return static_cast<std::size_t>((width * bitCount + 31) / 32 * 4);
}

std::size_t PixelBlockSize(const BmpSpec& spec)
{
    const std::int64_t width = spec.headerSize == 12 ? (spec.width & 0xFFFF) : spec.width;
    const std::int64_t height = spec.headerSize == 12 ? (spec.height & 0xFFFF) : std::llabs(spec.height);
    if (width <= 0) {
        return 0;
    }
    return RowSize(width, spec.bitCount) * static_cast<std::size_t>(height);
}

Bytes PatternBytes(std::size_t count, std::uint8_t seed)
{
    Bytes bytes(count);
    for (std::size_t i = 0; i < count; ++i) {
        bytes[i] = static_cast<std::uint8_t>((i * 37 + seed) % 251 + 1);
    }
    return bytes;
}

Bytes MakeBmp(const BmpSpec& spec)
{
    const bool core = spec.headerSize == 12;
    Bytes body;
    PutInfoHeader(body, spec);
    for (const platform::RGBQUAD& colour : spec.colours) {
        PutColour(body, colour, core);
    }
    for (std::uint32_t mask : spec.masks) {
        Put32(body, mask);
    }
    body.insert(body.end(), spec.gapBytes.begin(), spec.gapBytes.end());

    const std::size_t fileHeaderSize = spec.fileHeader ? 14 : 0;
    const std::size_t pixelStart = fileHeaderSize + body.size();
    const Bytes pixels = spec.pixels ? *spec.pixels : PatternBytes(PixelBlockSize(spec));

    Bytes out;
    if (spec.fileHeader) {
        out.push_back('B');
        out.push_back('M');
        Put32(out, spec.fileSize.value_or(static_cast<std::uint32_t>(pixelStart + pixels.size())));
        Put32(out, 0); // reserved
        Put32(out, spec.offBits.value_or(static_cast<std::uint32_t>(pixelStart)));
    }
    out.insert(out.end(), body.begin(), body.end());
    out.insert(out.end(), pixels.begin(), pixels.end());
    if (spec.truncateAt && *spec.truncateAt < out.size()) {
        out.resize(*spec.truncateAt);
    }
    return out;
}

Bytes bmp24(std::int32_t width, std::int32_t height, const PixelFn& pixel)
{
    BmpSpec spec;
    spec.width = width;
    spec.height = height;
    const int rows = std::abs(height);
    const std::size_t rowSize = RowSize(width, 24);
    Bytes pixels(rowSize * static_cast<std::size_t>(rows), 0);
    for (int y = 0; y < rows; ++y) {
        const int stored = height < 0 ? y : rows - 1 - y;
        std::uint8_t* row = pixels.data() + static_cast<std::size_t>(stored) * rowSize;
        for (int x = 0; x < width; ++x) {
            const platform::COLORREF colour = pixel(x, y);
            row[3 * x + 0] = platform::GetBValue(colour);
            row[3 * x + 1] = platform::GetGValue(colour);
            row[3 * x + 2] = platform::GetRValue(colour);
        }
    }
    spec.pixels = std::move(pixels);
    return MakeBmp(spec);
}

Bytes bmp8(std::int32_t width, std::int32_t height, const std::vector<platform::RGBQUAD>& colours,
           const std::function<std::uint8_t(int x, int y)>& index)
{
    BmpSpec spec;
    spec.bitCount = 8;
    spec.width = width;
    spec.height = height;
    spec.colours = colours;
    const int rows = std::abs(height);
    const std::size_t rowSize = RowSize(width, 8);
    Bytes pixels(rowSize * static_cast<std::size_t>(rows), 0);
    for (int y = 0; y < rows; ++y) {
        const int stored = height < 0 ? y : rows - 1 - y;
        std::uint8_t* row = pixels.data() + static_cast<std::size_t>(stored) * rowSize;
        for (int x = 0; x < width; ++x) {
            row[x] = index(x, y);
        }
    }
    spec.pixels = std::move(pixels);
    return MakeBmp(spec);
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
