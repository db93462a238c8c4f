#pragma once
// Builders of PCX bytes for tests: a picture described by its kind, size and
// pixel values, written as a header, run-length data and (for 256 colours)
// the colour table at the end.

#include "platform/gdi_types.h"

#include <array>
#include <cstdint>
#include <vector>

namespace testsupport {

using Bytes = std::vector<std::uint8_t>;

// The five kinds of picture by bits per pixel and planes.
enum class PcxKind {
    Mono,       // 1 bit, 1 plane
    FourPlanes, // 1 bit, 4 planes: 16 colours
    Packed16,   // 4 bits, 1 plane: 16 colours, two pixels a byte
    Indexed256, // 8 bits, 1 plane
    TrueColour, // 8 bits, 3 planes: red, green, blue
};

// Everything a PCX fixture can vary; MakePcx writes the header, then `data`,
// then `trailer`, as they are.
struct PcxFile {
    std::uint8_t manufacturer = 10;
    std::uint8_t version = 5;
    std::uint8_t encoding = 1;
    std::uint8_t bitsPerPixel = 8;
    std::uint8_t planes = 1;
    std::uint16_t xMin = 0;
    std::uint16_t yMin = 0;
    std::uint16_t xMax = 0;
    std::uint16_t yMax = 0;
    std::uint16_t bytesPerLine = 2;
    std::array<std::uint8_t, 48> headerColours{}; // 16 triples red, green, blue
    Bytes data;                                   // the encoded picture
    Bytes trailer;                                // marker and 256-colour table, or anything else
};

Bytes MakePcx(const PcxFile& file);

// The header of a picture of the kind and size: xMax = width - 1, yMax =
// height - 1, the smallest even bytes per line, PcxHeaderColours(); no data.
PcxFile PcxHeaderFor(PcxKind kind, int width, int height);
void SetHeaderColours(PcxFile& file, const std::vector<platform::COLORREF>& colours);

// The decoded data of a picture: for each row, top first, each plane's line
// of `bytesPerLine` bytes. Pixels are row-major, top row first: colour
// indices, or 0x00BBGGRR for true colour.
Bytes PcxLines(PcxKind kind, int width, int height, int bytesPerLine, const std::vector<std::uint32_t>& pixels);

// Run-length encoding of decoded data as one sequence (runs may cross lines):
// repeated bytes and bytes of 0xC0 or more become runs of at most 63.
Bytes EncodeRuns(const Bytes& decoded);

// The 256-colour table at the end of a file: the marker, then red, green,
// blue of each of the 256 colours (0x00BBGGRR).
Bytes PcxEndTable(std::uint8_t marker, const std::vector<platform::COLORREF>& colours);

// 16 and 256 distinct colours, none black or white, that the fixtures use.
std::vector<platform::COLORREF> PcxHeaderColours();
std::vector<platform::COLORREF> PcxEndColours();

// The fields of a whole picture: PcxHeaderFor, the encoded PcxLines, and for
// 256 colours the end table with marker 12 and PcxEndColours().
PcxFile PcxPicture(PcxKind kind, int width, int height, const std::vector<std::uint32_t>& pixels);
// Its bytes.
Bytes pcx(PcxKind kind, int width, int height, const std::vector<std::uint32_t>& pixels);

} // namespace testsupport
