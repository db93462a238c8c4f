/*
 * Answers the two lookup questions over the kPictureFormats table: which row a lower-case
 * extension names, and which row a file's first bytes match, in each case only among rows the
 * given program reads. Both walk the table in order and stop at the first match, so earlier rows
 * win. Content matching either tests a signature at the file's start, trying each '|' alternative,
 * or first skips an XML prolog and then tests the root element's name. The table also yields each
 * reader's display name and the joined list of extensions.
 */
#include "picture/picture_formats.h"

#include <algorithm>
#include <vector>

namespace picture {

namespace {

using Bytes = std::span<const std::uint8_t>;

bool ReadBy(const PictureFormat& format, PictureProgram program)
{
    return program == PictureProgram::WindowLoader ? format.readByWindowLoader : format.readByConverter;
}

// The char is compared as an unsigned byte, so a signature byte such as '\xFF' equals the file
// byte 0xFF even where char is signed.
bool SameByte(char text, std::uint8_t byte)
{
    return static_cast<std::uint8_t>(text) == byte;
}

bool StartsWith(Bytes bytes, std::string_view text)
{
    return bytes.size() >= text.size() && std::equal(text.begin(), text.end(), bytes.begin(), SameByte);
}

// Whether `bytes` start with `pattern`, one alternative of a signature.
bool StartsWithPattern(Bytes bytes, std::string_view pattern)
{
    // '?' matches any byte; every other character must equal its byte.
    return bytes.size() >= pattern.size() &&
           std::equal(pattern.begin(), pattern.end(), bytes.begin(),
                      [](char expected, std::uint8_t byte) { return expected == '?' || SameByte(expected, byte); });
}

bool IsXmlSpace(std::uint8_t byte)
{
    return byte == ' ' || byte == '\t' || byte == '\r' || byte == '\n';
}

// What follows the first `end` in `bytes`; empty when there is none.
Bytes After(Bytes bytes, std::string_view end)
{
    // When `end` is not found the result is empty, so an unclosed comment or processing
    // instruction leaves nothing to match and XmlRootOf returns empty.
    const auto found = std::search(bytes.begin(), bytes.end(), end.begin(), end.end(),
                                   [](std::uint8_t byte, char text) { return SameByte(text, byte); });
    return found == bytes.end() ? Bytes{} : Bytes(found + static_cast<std::ptrdiff_t>(end.size()), bytes.end());
}

// What follows a document type declaration that `bytes` starts with: its
// internal subset in brackets may hold '>', quoted literals may hold either.
Bytes AfterDoctype(Bytes bytes)
{
    // Brackets nest through depth, and a bracket or '>' inside a quoted literal is ignored until
    // the same quote closes it; with no closing '>' the result is empty.
    int depth = 0;
    std::uint8_t quote = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const std::uint8_t byte = bytes[i];
        if (quote != 0) {
            quote = byte == quote ? 0 : quote;
        } else if (byte == '"' || byte == '\'') {
            quote = byte;
        } else if (byte == '[') {
            ++depth;
        } else if (byte == ']') {
            --depth;
        } else if (byte == '>' && depth <= 0) {
            return bytes.subspan(i + 1);
        }
    }
    return {};
}

// `bytes` from the first element of the XML text they start; empty when the
// prolog runs past them.
Bytes XmlRootOf(Bytes bytes)
{
    if (StartsWith(bytes, "\xEF\xBB\xBF")) {
        bytes = bytes.subspan(3);
    }
    // Prolog parts may come in any order and number, each one skipped with the white space before
    // it.
    while (true) {
        while (!bytes.empty() && IsXmlSpace(bytes.front())) {
            bytes = bytes.subspan(1);
        }
        if (StartsWith(bytes, "<?")) {
            bytes = After(bytes, "?>");
        } else if (StartsWith(bytes, "<!--")) {
            // The search starts after the opener, so in "<!-->" the opener's own dashes are not
            // taken as its end.
            bytes = After(bytes.subspan(4), "-->");
        } else if (StartsWith(bytes, "<!DOCTYPE")) {
            bytes = AfterDoctype(bytes);
        } else {
            return bytes;
        }
    }
}

bool StartsWithElement(Bytes bytes, Signature signature)
{
    // The name must end at the end of the bytes, at white space, '>' or '/': "<svg>" and "<svg/>"
    // match, "<svgx" does not.
    return StartsWithPattern(bytes, signature) &&
           (bytes.size() == signature.size() || IsXmlSpace(bytes[signature.size()]) ||
            bytes[signature.size()] == '>' || bytes[signature.size()] == '/');
}

bool Recognises(const PictureFormat& format, Bytes firstBytes)
{
    // An empty signature would match every file in StartsWithSignature, so a row without one is
    // only found by its extension.
    if (format.signature.empty()) {
        return false;
    }
    if (format.signatureAt == SignatureAt::XmlRoot) {
        // A root signature is matched as one pattern, not split at '|'.
        return StartsWithElement(XmlRootOf(firstBytes), format.signature);
    }
    return StartsWithSignature(firstBytes, format.signature);
}

} // namespace

bool StartsWithSignature(std::span<const std::uint8_t> bytes, Signature signature)
{
    while (true) {
        // For "GIF87a|GIF89a" the first pass tests "GIF87a", then drops "GIF87a|" and tests
        // "GIF89a"; with no '|' left, substr takes the whole rest.
        const std::size_t bar = signature.find('|');
        if (StartsWithPattern(bytes, signature.substr(0, bar))) {
            return true;
        }
        if (bar == Signature::npos) {
            return false;
        }
        signature.remove_prefix(bar + 1);
    }
}

const PictureFormat* FindPictureFormat(std::string_view extension, PictureProgram program)
{
    for (const PictureFormat& format : kPictureFormats) {
        // The comparison is exact, so the caller must pass the extension in lower case with its
        // dot.
        if (format.extension == extension && ReadBy(format, program)) {
            return &format;
        }
    }
    return nullptr;
}

const PictureFormat* FindFormatOfContent(std::span<const std::uint8_t> firstBytes, PictureProgram program)
{
    // Rows sharing a signature resolve to the earliest, e.g. JPEG content always gives the ".jpg"
    // row and any gzip data the ".svgz" row.
    for (const PictureFormat& format : kPictureFormats) {
        if (ReadBy(format, program) && Recognises(format, firstBytes)) {
            return &format;
        }
    }
    return nullptr;
}

bool WindowLoaderReads(PictureReader reader)
{
    return std::any_of(std::begin(kPictureFormats), std::end(kPictureFormats), [reader](const PictureFormat& format) {
        return format.reader == reader && format.readByWindowLoader;
    });
}

std::string_view ReaderName(PictureReader reader)
{
    switch (reader) {
    case PictureReader::Bmp:
        return "BMP";
    case PictureReader::Ico:
        return "ICO";
    case PictureReader::Pcx:
        return "PCX";
    case PictureReader::Jpeg:
        return "JPEG";
    case PictureReader::Png:
        return "PNG";
    case PictureReader::Svg:
        return "SVG";
    case PictureReader::Webp:
        return "WebP";
    case PictureReader::Gif:
        return "GIF";
    case PictureReader::Tiff:
        return "TIFF";
    }
    // Reached only for a value outside the enumerators; the name is then empty.
    return {};
}

std::string ExtensionList(PictureProgram program, std::string_view separator, std::string_view lastSeparator)
{
    std::vector<std::string_view> extensions;
    for (const PictureFormat& format : kPictureFormats) {
        if (ReadBy(format, program)) {
            extensions.push_back(format.extension);
        }
    }
    std::string list;
    for (std::size_t i = 0; i < extensions.size(); ++i) {
        if (i > 0) {
            // With ", " and " or " three extensions become ".a, .b or .c"; a single one gets no
            // separator.
            list += i + 1 == extensions.size() && !lastSeparator.empty() ? lastSeparator : separator;
        }
        list += extensions[i];
    }
    return list;
}

} // namespace picture
