#pragma once
// The picture formats: the extension and the first bytes of each, which
// reader takes it, and which program reads it. The window's loader dispatches
// on the extension; the converter on the first bytes, and on the extension
// only where they say nothing. The converter's checks, help text and messages
// are made from this table, so a new row is all a new extension needs.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace picture {

enum class PictureReader { Bmp, Ico, Pcx, Jpeg, Png, Svg };

// The bytes each file of a format starts with.
inline constexpr std::uint8_t kBmpSignatureBytes[2] = {'B', 'M'};
inline constexpr std::uint8_t kIcoSignatureBytes[4] = {0x00, 0x00, 0x01, 0x00};
inline constexpr std::uint8_t kJpegSignatureBytes[3] = {0xFF, 0xD8, 0xFF};
inline constexpr std::uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
// An SVG's root element, after its prolog; a compressed one is gzip's.
inline constexpr std::uint8_t kSvgRootSignature[4] = {'<', 's', 'v', 'g'};
inline constexpr std::uint8_t kGzipSignature[2] = {0x1F, 0x8B};

// Where a signature stands: at the file's first byte, or at the first element
// of an XML text, after a byte order mark, white space, the XML declaration,
// comments, processing instructions and a document type declaration.
enum class SignatureAt { FileStart, XmlRoot };

// How many first bytes are read to place a file: the longest signature, or an
// XML prolog as long as drawing programs write (a DOCTYPE with its entities).
inline constexpr std::size_t kContentPeekBytes = 4096;

struct PictureFormat {
    std::string_view extension; // lower case, with the dot
    PictureReader reader;
    bool readByWindowLoader;
    bool readByConverter;
    // The first bytes of every such file; empty when they are too few to
    // tell it from others (PCX starts with one byte, 0x0A), and the name decides.
    std::span<const std::uint8_t> signature;
    SignatureAt signatureAt = SignatureAt::FileStart;
};

// Looked up in this order; the first equal extension, or signature, decides.
inline constexpr PictureFormat kPictureFormats[] = {
    {".bmp", PictureReader::Bmp, true, true, kBmpSignatureBytes},
    {".ico", PictureReader::Ico, true, true, kIcoSignatureBytes},
    {".pcx", PictureReader::Pcx, true, true, {}},
    {".jpg", PictureReader::Jpeg, true, true, kJpegSignatureBytes},
    {".jpeg", PictureReader::Jpeg, true, true, kJpegSignatureBytes},
    {".jpe", PictureReader::Jpeg, false, true, kJpegSignatureBytes},
    {".jfif", PictureReader::Jpeg, false, true, kJpegSignatureBytes},
    {".png", PictureReader::Png, false, true, kPngSignature},
    {".svg", PictureReader::Svg, false, true, kSvgRootSignature, SignatureAt::XmlRoot},
    {".svgz", PictureReader::Svg, false, true, kGzipSignature},
};

enum class PictureProgram { WindowLoader, Converter };

// The row of `extension` (lower case, with the dot) that `program` reads; null when there is none.
const PictureFormat* FindPictureFormat(std::string_view extension, PictureProgram program);

// The row whose signature starts `firstBytes` (the file's first
// kContentPeekBytes bytes, or all of a shorter file) among those `program`
// reads; null when none does. An XML root's signature is followed by white
// space, '>' or '/' (so "<svgx" is no SVG).
const PictureFormat* FindFormatOfContent(std::span<const std::uint8_t> firstBytes, PictureProgram program);

// Whether the window's loader has a reader for the format `reader`.
bool WindowLoaderReads(PictureReader reader);

// The format's name as messages give it: "BMP", "ICO", "PCX", "JPEG", "PNG", "SVG".
std::string_view ReaderName(PictureReader reader);

// Every extension `program` reads, in the table's order, between `separator`s;
// with a non-empty `lastSeparator` that one goes before the last.
std::string ExtensionList(PictureProgram program, std::string_view separator, std::string_view lastSeparator = {});

} // namespace picture
