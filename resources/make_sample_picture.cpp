// make_sample_picture OUT.bmp: writes the sample picture the run script converts,
// a 200 x 120 24-bit bottom-up BMP on a pure white ground with a band of hues
// that darkens downwards, a row of solid colour blocks (the blue one with a
// pure white hole) and a near-white block that must not count as white.

#include <cstdint>
#include <fstream>
#include <iostream>
#include <vector>

namespace {

constexpr int kWidth = 200;
constexpr int kHeight = 120;
constexpr std::uint32_t kFileHeaderSize = 14;
constexpr std::uint32_t kInfoHeaderSize = 40;
constexpr std::int32_t kPixelsPerMetre = 2835; // 72 dpi

struct Rgb {
    std::uint8_t r;
    std::uint8_t g;
    std::uint8_t b;
};

constexpr Rgb MakeRgb(int r, int g, int b)
{
    return {static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(g), static_cast<std::uint8_t>(b)};
}

constexpr Rgb kWhite = MakeRgb(0xFF, 0xFF, 0xFF);
// Red, green, blue, yellow, cyan, magenta, black, grey.
constexpr Rgb kBlocks[] = {
    MakeRgb(0xFF, 0x00, 0x00), MakeRgb(0x00, 0xFF, 0x00), MakeRgb(0x00, 0x00, 0xFF), MakeRgb(0xFF, 0xFF, 0x00),
    MakeRgb(0x00, 0xFF, 0xFF), MakeRgb(0xFF, 0x00, 0xFF), MakeRgb(0x00, 0x00, 0x00), MakeRgb(0x80, 0x80, 0x80),
};
constexpr int kBlockWidth = 20;
constexpr int kBlueBlock = 2;

void PutU8(std::vector<std::uint8_t>& out, std::uint8_t value)
{
    out.push_back(value);
}

void PutU16(std::vector<std::uint8_t>& out, std::uint16_t value)
{
    PutU8(out, static_cast<std::uint8_t>(value));
    PutU8(out, static_cast<std::uint8_t>(value >> 8));
}

void PutU32(std::vector<std::uint8_t>& out, std::uint32_t value)
{
    PutU16(out, static_cast<std::uint16_t>(value));
    PutU16(out, static_cast<std::uint16_t>(value >> 16));
}

void PutI32(std::vector<std::uint8_t>& out, std::int32_t value)
{
    PutU32(out, static_cast<std::uint32_t>(value));
}

bool Inside(int x, int y, int left, int top, int right, int bottom)
{
    return x >= left && x < right && y >= top && y < bottom;
}

// Fully saturated hue at `position` of `span` (red, yellow, green, cyan, blue,
// magenta and back towards red), at brightness `value` (0..255).
Rgb Hue(int position, int span, int value)
{
    const int h = position * 6 * 256 / span;
    const int rising = (h % 256) * value / 255;
    const int falling = (255 - h % 256) * value / 255;
    switch (h / 256) {
    case 0: return MakeRgb(value, rising, 0);
    case 1: return MakeRgb(falling, value, 0);
    case 2: return MakeRgb(0, value, rising);
    case 3: return MakeRgb(0, falling, value);
    case 4: return MakeRgb(rising, 0, value);
    default: return MakeRgb(value, 0, falling);
    }
}

// The picture, with y counted from the top.
Rgb PixelAt(int x, int y)
{
    if (Inside(x, y, 8, 8, 192, 48)) {
        return Hue(x - 8, 184, 255 - (y - 8) * 3);
    }
    if (Inside(x, y, 8, 56, 8 + kBlockWidth * 8, 112)) {
        const int block = (x - 8) / kBlockWidth;
        if (block == kBlueBlock && Inside(x, y, 53, 74, 63, 94)) {
            return kWhite;
        }
        return kBlocks[block];
    }
    if (Inside(x, y, 172, 56, 192, 112)) {
        return y < 84 ? MakeRgb(0xFE, 0xFE, 0xFE) : MakeRgb(0xFF, 0xFF, 0xFE);
    }
    return kWhite;
}

std::vector<std::uint8_t> EncodeBmp24()
{
    const std::uint32_t rowSize = (kWidth * 3 + 3) / 4 * 4;
    const std::uint32_t imageSize = rowSize * kHeight;
    const std::uint32_t pixelOffset = kFileHeaderSize + kInfoHeaderSize;

    std::vector<std::uint8_t> out;
    out.reserve(pixelOffset + imageSize);
    // BITMAPFILEHEADER
    PutU8(out, 'B');
    PutU8(out, 'M');
    PutU32(out, pixelOffset + imageSize);
    PutU16(out, 0);
    PutU16(out, 0);
    PutU32(out, pixelOffset);
    // BITMAPINFOHEADER; a positive height means the rows are stored bottom-up.
    PutU32(out, kInfoHeaderSize);
    PutI32(out, kWidth);
    PutI32(out, kHeight);
    PutU16(out, 1);  // planes
    PutU16(out, 24); // bits per pixel
    PutU32(out, 0);  // BI_RGB
    PutU32(out, imageSize);
    PutI32(out, kPixelsPerMetre);
    PutI32(out, kPixelsPerMetre);
    PutU32(out, 0); // colours used
    PutU32(out, 0); // colours important

    for (int y = kHeight - 1; y >= 0; --y) {
        for (int x = 0; x < kWidth; ++x) {
            const Rgb pixel = PixelAt(x, y);
            PutU8(out, pixel.b);
            PutU8(out, pixel.g);
            PutU8(out, pixel.r);
        }
        for (std::uint32_t pad = kWidth * 3; pad < rowSize; ++pad) {
            PutU8(out, 0);
        }
    }
    return out;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::cerr << "usage: make_sample_picture OUT.bmp\n";
        return 2;
    }
    const std::vector<std::uint8_t> bytes = EncodeBmp24();
    std::ofstream file(argv[1], std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    file.close();
    if (!file) {
        std::cerr << "make_sample_picture: cannot write " << argv[1] << '\n';
        return 1;
    }
    return 0;
}
