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

enum class PictureReader { Bmp, Ico, Pcx, Jpeg, Png, Svg, Webp, Gif, Tiff };

// A signature: the bytes a file starts with, where '?' stands for any byte and
// '|' separates alternatives (no signature holds either byte itself).
using Signature = std::string_view;

// The whole of a literal, NUL bytes included.
template <std::size_t N>
constexpr Signature SignatureOf(const char (&bytes)[N])
{
    return Signature(bytes, N - 1);
}

// The bytes each file of a format starts with.
inline constexpr Signature kBmpSignatureBytes = SignatureOf("BM");
inline constexpr Signature kIcoSignatureBytes = SignatureOf("\0\0\1\0");
// An icon's directory of type 2: a cursor, whose hotspot stands where an icon's planes and bit count do.
inline constexpr Signature kCurSignatureBytes = SignatureOf("\0\0\2\0");
inline constexpr Signature kJpegSignatureBytes = SignatureOf("\xFF\xD8\xFF");
inline constexpr Signature kPngSignature = SignatureOf("\x89PNG\r\n\x1A\n");
// An SVG's root element, after its prolog; a compressed one is gzip's.
inline constexpr Signature kSvgRootSignature = SignatureOf("<svg");
inline constexpr Signature kGzipSignature = SignatureOf("\x1F\x8B");
// A RIFF file of the form WEBP.
inline constexpr Signature kWebpSignature = SignatureOf("RIFF????WEBP");
inline constexpr Signature kGifSignature = SignatureOf("GIF87a|GIF89a");
// Little- and big-endian, classic and BigTIFF.
inline constexpr Signature kTiffSignature = SignatureOf("II*\0|MM\0*|II+\0|MM\0+");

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
    Signature signature;
    SignatureAt signatureAt = SignatureAt::FileStart;
};

// Looked up in this order; the first equal extension, or signature, decides.
inline constexpr PictureFormat kPictureFormats[] = {
    {".bmp", PictureReader::Bmp, true, true, kBmpSignatureBytes},
    {".ico", PictureReader::Ico, true, true, kIcoSignatureBytes},
    {".cur", PictureReader::Ico, false, true, kCurSignatureBytes},
    {".pcx", PictureReader::Pcx, true, true, {}},
    {".jpg", PictureReader::Jpeg, true, true, kJpegSignatureBytes},
    {".jpeg", PictureReader::Jpeg, true, true, kJpegSignatureBytes},
    {".jpe", PictureReader::Jpeg, false, true, kJpegSignatureBytes},
    {".jfif", PictureReader::Jpeg, false, true, kJpegSignatureBytes},
    {".png", PictureReader::Png, false, true, kPngSignature},
    {".svg", PictureReader::Svg, false, true, kSvgRootSignature, SignatureAt::XmlRoot},
    {".svgz", PictureReader::Svg, false, true, kGzipSignature},
    {".webp", PictureReader::Webp, false, true, kWebpSignature},
    {".gif", PictureReader::Gif, false, true, kGifSignature},
    {".tif", PictureReader::Tiff, false, true, kTiffSignature},
    {".tiff", PictureReader::Tiff, false, true, kTiffSignature},
};

enum class PictureProgram { WindowLoader, Converter };

// The row of `extension` (lower case, with the dot) that `program` reads; null when there is none.
const PictureFormat* FindPictureFormat(std::string_view extension, PictureProgram program);

// Whether `bytes` start with one of the alternatives of `signature`.
bool StartsWithSignature(std::span<const std::uint8_t> bytes, Signature signature);

// The row whose signature starts `firstBytes` (the file's first
// kContentPeekBytes bytes, or all of a shorter file) among those `program`
// reads; null when none does. An XML root's signature is followed by white
// space, '>' or '/' (so "<svgx" is no SVG).
const PictureFormat* FindFormatOfContent(std::span<const std::uint8_t> firstBytes, PictureProgram program);

// Whether the window's loader has a reader for the format `reader`.
bool WindowLoaderReads(PictureReader reader);

// The format's name as messages give it: "BMP", "ICO", "PCX", "JPEG", "PNG", "SVG", "WebP", "GIF", "TIFF".
std::string_view ReaderName(PictureReader reader);

// Every extension `program` reads, in the table's order, between `separator`s;
// with a non-empty `lastSeparator` that one goes before the last.
std::string ExtensionList(PictureProgram program, std::string_view separator, std::string_view lastSeparator = {});

} // namespace picture
