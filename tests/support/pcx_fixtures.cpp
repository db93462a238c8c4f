/*
 * Builds PCX files for tests from a kind, a size and pixel values. PcxPicture chains the steps:
 * PcxHeaderFor fills the header fields from the kind, PcxLines lays the pixels out as decoded
 * plane lines, EncodeRuns compresses them, and for 256 colours PcxEndTable adds the colour table.
 * MakePcx then writes the fields out, so a test can alter a PcxFile in between to make a malformed
 * file.
 */
#include "tests/support/pcx_fixtures.h"

#include <algorithm>

namespace testsupport {

namespace {

// Little-endian, as each 16-bit header field is written.
void Put16(Bytes& out, std::uint16_t value)
{
    out.push_back(static_cast<std::uint8_t>(value));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}

struct KindFields {
    std::uint8_t bitsPerPixel;
    std::uint8_t planes;
};

// A value outside the enum gets {0, 0}.
KindFields FieldsOf(PcxKind kind)
{
    switch (kind) {
    case PcxKind::Mono: return {1, 1};
    case PcxKind::FourPlanes: return {1, 4};
    case PcxKind::Packed16: return {4, 1};
    case PcxKind::Indexed256: return {8, 1};
    case PcxKind::TrueColour: return {8, 3};
    }
    return {0, 0};
}

// Bit 7 of the first byte is pixel 0, so x = 10 sets 0x20 in line[1].
void SetBit(std::uint8_t* line, int x)
{
    line[x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
}

} // namespace

// The fields fill the first 70 bytes (colours at 16, planes at 65, bytes per line at 66), and
// resize pads the header with zeros to 128. data and trailer follow unchanged, even when they
// disagree with the header.
Bytes MakePcx(const PcxFile& file)
{
    Bytes out;
    out.push_back(file.manufacturer);
    out.push_back(file.version);
    out.push_back(file.encoding);
    out.push_back(file.bitsPerPixel);
    Put16(out, file.xMin);
    Put16(out, file.yMin);
    Put16(out, file.xMax);
    Put16(out, file.yMax);
    Put16(out, 72);
    Put16(out, 72);
    out.insert(out.end(), file.headerColours.begin(), file.headerColours.end());
    out.push_back(0); // reserved
    out.push_back(file.planes);
    Put16(out, file.bytesPerLine);
    Put16(out, 1); // palette interpretation: colour
    out.resize(128, 0);
    out.insert(out.end(), file.data.begin(), file.data.end());
    out.insert(out.end(), file.trailer.begin(), file.trailer.end());
    return out;
}

PcxFile PcxHeaderFor(PcxKind kind, int width, int height)
{
    PcxFile file;
    const KindFields fields = FieldsOf(kind);
    file.bitsPerPixel = fields.bitsPerPixel;
    file.planes = fields.planes;
    file.xMax = static_cast<std::uint16_t>(width - 1);
    file.yMax = static_cast<std::uint16_t>(height - 1);
    // Bytes per plane line are rounded up, then made even: 5 mono pixels need 1 byte, stored as 2;
    // 3 pixels of 8 bits need 3, stored as 4.
    const int bytes = (width * fields.bitsPerPixel + 7) / 8;
    file.bytesPerLine = static_cast<std::uint16_t>(bytes + bytes % 2);
    SetHeaderColours(file, PcxHeaderColours());
    return file;
}

void SetHeaderColours(PcxFile& file, const std::vector<platform::COLORREF>& colours)
{
    // Cleared first, so fewer than 16 colours leave the rest black; colours past the 16th are
    // ignored.
    file.headerColours.fill(0);
    for (std::size_t i = 0; i < colours.size() && i < 16; ++i) {
        file.headerColours[3 * i] = platform::GetRValue(colours[i]);
        file.headerColours[3 * i + 1] = platform::GetGValue(colours[i]);
        file.headerColours[3 * i + 2] = platform::GetBValue(colours[i]);
    }
}

// Each row holds its planes one after another, each bytesPerLine long, with padding left zero.
// pixels must hold width * height values, or at() throws.
Bytes PcxLines(PcxKind kind, int width, int height, int bytesPerLine, const std::vector<std::uint32_t>& pixels)
{
    const int planes = FieldsOf(kind).planes;
    Bytes lines(static_cast<std::size_t>(height) * planes * bytesPerLine, 0);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const std::uint32_t v = pixels.at(static_cast<std::size_t>(y) * width + x);
            std::uint8_t* line = &lines[static_cast<std::size_t>(y) * planes * bytesPerLine];
            switch (kind) {
            case PcxKind::Mono:
                if (v & 1)
                    SetBit(line, x);
                break;
            case PcxKind::FourPlanes:
                // Bit p of the index goes to plane p: index 5 sets the pixel in planes 0 and 2.
                for (int p = 0; p < 4; ++p)
                    if (v >> p & 1)
                        SetBit(line + p * bytesPerLine, x);
                break;
            case PcxKind::Packed16:
                // Even x takes the high nibble: x = 3 with index 10 ORs 0x0A into line[1].
                line[x / 2] |= static_cast<std::uint8_t>((v & 15) << (x % 2 == 0 ? 4 : 0));
                break;
            case PcxKind::Indexed256:
                line[x] = static_cast<std::uint8_t>(v);
                break;
            case PcxKind::TrueColour:
                line[x] = platform::GetRValue(v);
                line[bytesPerLine + x] = platform::GetGValue(v);
                line[2 * bytesPerLine + x] = platform::GetBValue(v);
                break;
            }
        }
    }
    return lines;
}

Bytes EncodeRuns(const Bytes& decoded)
{
    Bytes out;
    for (std::size_t i = 0; i < decoded.size();) {
        std::size_t n = 1;
        // The count sits in the low six bits of a 0xC0 | n byte, hence at most 63.
        while (i + n < decoded.size() && n < 63 && decoded[i + n] == decoded[i])
            ++n;
        // A lone byte below 0xC0 is written as it is. A lone 0xC0 or more needs a count of 1, or
        // it would be read as a count: {5, 5, 5, 0xC8} becomes C3 05 C1 C8.
        if (n > 1 || decoded[i] >= 0xC0)
            out.push_back(static_cast<std::uint8_t>(0xC0 | n));
        out.push_back(decoded[i]);
        i += n;
    }
    return out;
}

Bytes PcxEndTable(std::uint8_t marker, const std::vector<platform::COLORREF>& colours)
{
    // 769 bytes. Colours past the end of the vector are written as black.
    Bytes out{marker};
    for (int i = 0; i < 256; ++i) {
        const platform::COLORREF c = i < static_cast<int>(colours.size()) ? colours[i] : 0;
        out.push_back(platform::GetRValue(c));
        out.push_back(platform::GetGValue(c));
        out.push_back(platform::GetBValue(c));
    }
    return out;
}

std::vector<platform::COLORREF> PcxHeaderColours()
{
    std::vector<platform::COLORREF> colours;
    // Red rises by 13 from 0x10 to 0xD3, so all 16 colours differ. Green falls to 0x4B and blue
    // rises to 0xA9, so none is black or white.
    for (int i = 0; i < 16; ++i)
        colours.push_back(platform::RGB(static_cast<std::uint8_t>(0x10 + 13 * i),
                                        static_cast<std::uint8_t>(0xF0 - 11 * i),
                                        static_cast<std::uint8_t>(0x40 + 7 * i)));
    return colours;
}

std::vector<platform::COLORREF> PcxEndColours()
{
    std::vector<platform::COLORREF> colours;
    // Red is i, so all 256 colours differ. Blue lies between 1 and 254, so none is black or white.
    for (int i = 0; i < 256; ++i)
        colours.push_back(platform::RGB(static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(255 - i),
                                        static_cast<std::uint8_t>((i * 7 + 1) % 254 + 1)));
    return colours;
}

PcxFile PcxPicture(PcxKind kind, int width, int height, const std::vector<std::uint32_t>& pixels)
{
    PcxFile file = PcxHeaderFor(kind, width, height);
    file.data = EncodeRuns(PcxLines(kind, width, height, file.bytesPerLine, pixels));
    if (kind == PcxKind::Indexed256)
        file.trailer = PcxEndTable(12, PcxEndColours());
    return file;
}

Bytes pcx(PcxKind kind, int width, int height, const std::vector<std::uint32_t>& pixels)
{
    return MakePcx(PcxPicture(kind, width, height, pixels));
}

} // namespace testsupport
