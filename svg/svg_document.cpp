/*
 * Turns a .svg or gzip-compressed .svgz file into a parsed document and draws that document into
 * RGBA pictures, through the SVG module's C function table. Read loads the bytes and makes the
 * path absolute for resolving references. Parse unpacks gzip itself under kMaxSvgBytes, loads the
 * module on first use, and has it open and measure the document. Render has the module draw into a
 * zeroed buffer in cairo's premultiplied word layout, then rewrites each pixel in place as
 * straight-alpha R, G, B, A bytes. Every failure comes back as one line of text, taken from zlib's
 * status, the size limit, the loader, or what the module wrote into a ReasonBuffer.
 */
#include "svg/svg_document.h"

#include "picture/rgba/file_bytes.h"
#include "svg/svg_module.h"

#include <zlib.h>

#include <array>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <utility>
#include <vector>

namespace svg {

namespace {

using picture::RgbaImage;

// The first two bytes of every gzip stream; the check below needs both, so a one-byte input counts
// as plain.
inline constexpr std::uint8_t kGzipMagic[2] = {0x1F, 0x8B};

bool IsCompressed(std::span<const std::uint8_t> bytes)
{
    return bytes.size() >= sizeof kGzipMagic && bytes[0] == kGzipMagic[0] && bytes[1] == kGzipMagic[1];
}

// Shifting by 20 turns bytes into whole MiB: 64 << 20 gives "64".
std::string TooLarge()
{
    return "it is larger than " + std::to_string(kMaxSvgBytes >> 20) + " MiB unpacked";
}

// The document inside a gzip stream (.svgz), at most kMaxSvgBytes of it.
platform::Expected<std::vector<std::uint8_t>> Unpacked(std::span<const std::uint8_t> packed)
{
    // Zero-initialized, so zalloc, zfree and opaque are null and zlib uses its default allocator,
    // as inflateInit2 requires.
    z_stream stream{};
    // 16 + the largest window: gzip's header and trailer, nothing else.
    if (inflateInit2(&stream, 16 + MAX_WBITS) != Z_OK) {
        return platform::Failure{"its compressed data cannot be unpacked"};
    }
    // From here on, inflateEnd runs on every return, the failures included.
    const std::unique_ptr<z_stream, int (*)(z_streamp)> end(&stream, inflateEnd);
    std::vector<std::uint8_t> document;
    std::array<std::uint8_t, 64 * 1024> chunk;
    stream.next_in = const_cast<Bytef*>(packed.data());
    stream.avail_in = static_cast<uInt>(packed.size());
    int status = Z_OK;
    while (status != Z_STREAM_END) {
        stream.next_out = chunk.data();
        stream.avail_out = static_cast<uInt>(chunk.size());
        // Each pass fills at most one 64 KiB chunk. The loop ends only at Z_STREAM_END, the end of
        // the gzip member and its trailer.
        status = inflate(&stream, Z_NO_FLUSH);
        if (status != Z_OK && status != Z_STREAM_END) {
            // With a fresh, empty chunk every pass, Z_BUF_ERROR means no progress was possible
            // because the input ran out, as in a truncated file. Any other error code is reported
            // as damage.
            return platform::Failure{status == Z_BUF_ERROR ? "its compressed data ends early"
                                                           : "its compressed data is damaged"};
        }
        const std::size_t got = chunk.size() - stream.avail_out;
        // Checked before appending, so `document` never exceeds the limit. With 64 MiB − 10 KiB
        // already held, a full 64 KiB chunk fails, even though part of it would have fit.
        if (document.size() + got > kMaxSvgBytes) {
            return platform::Failure{TooLarge()};
        }
        document.insert(document.end(), chunk.begin(), chunk.begin() + static_cast<std::ptrdiff_t>(got));
    }
    return document;
}

// librsvg's and the XML parser's messages span lines and end in one: made one line.
std::string OneLine(const char* text)
{
    // Each run of whitespace becomes one space, leading whitespace is dropped, and trailing spaces
    // and periods are cut. For example, "Error:\n  bad tag.\n" becomes "Error: bad tag". A message
    // that is empty, or only spaces and dots, becomes the fallback text.
    std::string line;
    for (const char* c = text; *c != '\0'; ++c) {
        const bool space = std::isspace(static_cast<unsigned char>(*c)) != 0;
        if (!space) {
            line += *c;
        } else if (!line.empty() && line.back() != ' ') {
            line += ' ';
        }
    }
    while (!line.empty() && (line.back() == ' ' || line.back() == '.')) {
        line.pop_back();
    }
    return line.empty() ? std::string("it cannot be read") : line;
}

// Zero-filled, so when the module fails without writing a reason, Line reads an empty text and
// gives "it cannot be read". The 512 bytes include the terminating NUL.
struct ReasonBuffer {
    std::array<char, 512> text{};
    QvSvgReason Reason() { return {text.data(), text.size()}; }
    std::string Line() const { return OneLine(text.data()); }
};

// cairo's premultiplied words as RGBA with straight alpha, rounded as cairo's own PNG writer rounds.
void Unpremultiply(RgbaImage& image)
{
    // Each pixel is read as one native-endian word, as cairo stores it: alpha in bits 24–31, then
    // red, green and blue at shifts 16, 8 and 0. It is written back as the bytes R, G, B, A in the
    // same four bytes. Unpremultiplying rounds to nearest: a premultiplied 64 at alpha 128 gives
    // (16320 + 64) / 128 = 128. A fully transparent pixel becomes four zero bytes.
    for (std::size_t at = 0; at < image.pixels.size(); at += 4) {
        std::uint32_t word;
        std::memcpy(&word, image.pixels.data() + at, sizeof word);
        const std::uint32_t alpha = word >> 24;
        std::uint8_t* const pixel = image.pixels.data() + at;
        if (alpha == 0) {
            std::memset(pixel, 0, 4);
            continue;
        }
        for (int channel = 0; channel < 3; ++channel) {
            const std::uint32_t premultiplied = (word >> (16 - 8 * channel)) & 0xFF;
            pixel[channel] = static_cast<std::uint8_t>((premultiplied * 255 + alpha / 2) / alpha);
        }
        pixel[3] = static_cast<std::uint8_t>(alpha);
    }
}

} // namespace

// When the path cannot be made absolute, it is passed on as given, and relative references then
// resolve against it as written.
platform::Expected<SvgDocument> SvgDocument::Read(const std::string& path)
{
    const platform::Expected<std::vector<std::uint8_t>> bytes = picture::ReadFileBytes(path);
    if (!bytes) {
        return platform::Failure{bytes.Diagnostic()};
    }
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(path, error);
    return Parse(*bytes, error ? path : absolute.string());
}

platform::Expected<SvgDocument> SvgDocument::Parse(std::span<const std::uint8_t> bytes, const std::string& baseFile)
{
    std::vector<std::uint8_t> unpacked;
    // Compression is recognised by its magic bytes, not by the file's extension.
    if (IsCompressed(bytes)) {
        platform::Expected<std::vector<std::uint8_t>> document = Unpacked(bytes);
        if (!document) {
            return platform::Failure{document.Diagnostic()};
        }
        unpacked = std::move(*document);
        // librsvg unpacks a gzip stream itself: one inside ours would be
        // unpacked past kMaxSvgBytes (a file of a few kilobytes to gigabytes).
        if (IsCompressed(unpacked)) {
            return platform::Failure{"its compressed data is itself compressed"};
        }
        // From here `bytes` views `unpacked`, which lives until Parse returns; the module has read
        // it all by the time `open` returns.
        bytes = unpacked;
    } else if (bytes.size() > kMaxSvgBytes) {
        return platform::Failure{TooLarge()};
    }
    // The first SVG parsed is what loads the module. A load failure is returned for this document
    // and for every later one.
    const platform::Expected<const QvSvgModuleFunctions*> module = SvgModule();
    if (!module) {
        return platform::Failure{module.Diagnostic()};
    }
    ReasonBuffer reason;
    QvSvgDocument* const opened = (*module)->open(bytes.data(), bytes.size(), baseFile.c_str(), reason.Reason());
    if (opened == nullptr) {
        return platform::Failure{reason.Line()};
    }
    double width = 0;
    double height = 0;
    const int sized = (*module)->size(opened, &width, &height);
    // The document is built before `sized` is checked, so that on failure its destructor closes
    // the opened handle.
    SvgDocument document(*module, opened, width, height);
    if (sized == 0) {
        return platform::Failure{"it has no usable size: neither a width and height nor a viewBox of positive size"};
    }
    return document;
}

platform::Expected<RgbaImage> SvgDocument::Render(std::int32_t width, std::int32_t height,
                                                  const Viewport& viewport) const
{
    RgbaImage image;
    image.width = width;
    image.height = height;
    // Zero-filled, so every pixel the document does not cover stays transparent black. The size is
    // computed in size_t, so width × height × 4 does not wrap in int.
    image.pixels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4, 0);
    ReasonBuffer reason;
    // Rows are packed with no padding: the stride is width × 4 bytes, one 32-bit word a pixel.
    if (module_->render(document_.get(), image.pixels.data(), width, height, width * 4, viewport.x, viewport.y,
                        viewport.width, viewport.height, reason.Reason()) == 0) {
        return platform::Failure{reason.Line()};
    }
    // Runs only after a successful draw; a failed one returns before any pixel is converted.
    Unpremultiply(image);
    return image;
}

} // namespace svg
