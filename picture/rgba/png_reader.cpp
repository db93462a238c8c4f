/*
 * Reads a PNG held in memory into 8-bit RGBA, and supplies the steps that the streaming reader
 * shares with it. ReadPng first walks the chunk list with CheckFile, through a ReadAt that copies
 * from the span with bounds checks. It then makes a limited context with NewContext, gives it the
 * buffer and checks the header. The facts come from the chunks before the data, and DecodeWhole
 * then decodes the picture and reads the trailing chunks. The facts are read before the decode and
 * attached only when the decode succeeds.
 */
#include "picture/rgba/png_reader.h"

#include "picture/rgba/file_bytes.h"
#include "picture/orientation.h"
#include "picture/rgba/png_decoding.h"

#include <algorithm>
#include <memory>

namespace picture {

namespace png {

namespace {

// Reads a big-endian 32-bit value, as PNG stores chunk lengths: the bytes 00 00 01 0D give 269.
std::uint32_t Be32(const std::uint8_t* p)
{
    return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

} // namespace

Failure PngFailure(const char* step, int error)
{
    return Failure{std::string("PNG ") + step + ": " + spng_strerror(error)};
}

Outcome CheckFile(std::uint64_t size, const ReadAt& readAt)
{
    std::uint8_t signature[kPngSignature.size()] = {};
    if (size < sizeof signature || !readAt(0, signature, sizeof signature) || !HasPngSignature(signature)) {
        return Failure{"Not a PNG file (no PNG signature)"};
    }
    std::uint64_t at = kPngSignature.size();
    std::uint8_t head[8];
    // The walk also ends when fewer than 8 bytes remain or a read fails, and either case falls
    // through to the no-IEND failure.
    while (at + 8 <= size && readAt(at, head, sizeof head)) {
        const std::uint32_t length = Be32(head);
        const std::string type(reinterpret_cast<const char*>(head + 4), 4);
        // A chunk is 4 length bytes, 4 type bytes, its data and a 4-byte CRC, hence the 12.
        // Comparing with size - at cannot wrap, because at + 8 <= size. A 13-byte IHDR at offset 8
        // needs 25 bytes, so a file shorter than 33 bytes fails here.
        if (std::uint64_t{length} + 12 > size - at) {
            return Failure{"PNG chunk " + type + " of " + std::to_string(length) +
                           " bytes runs past the end of the file"};
        }
        // Bit 5 of the first type byte is set for a lowercase letter, which marks an ancillary
        // chunk. Uppercase critical chunks such as IHDR and IDAT are not limited in size here.
        const bool ancillary = (type[0] & 0x20) != 0;
        if (ancillary && length > kMaxPngChunkBytes) {
            return Failure{"PNG chunk " + type + " of " + std::to_string(length) + " bytes is over the " +
                           std::to_string(kMaxPngChunkBytes) + " bytes read"};
        }
        // Bytes after IEND are never looked at.
        if (type == "IEND") {
            return std::nullopt;
        }
        at += std::uint64_t{length} + 12;
    }
    return Failure{"PNG file cut short: no IEND chunk"};
}

Expected<Context> NewContext()
{
    Context context(spng_ctx_new(0));
    if (!context) {
        return Failure{"No memory"};
    }
    spng_ctx* const ctx = context.get();
    spng_set_crc_action(ctx, SPNG_CRC_ERROR, SPNG_CRC_DISCARD);
    spng_set_chunk_limits(ctx, kMaxPngChunkBytes, kMaxPngChunkCache);
    // Each side alone is capped at kMaxPicturePixels, so a strip one pixel high can still pass
    // here; the area is bounded by CheckedHeader.
    spng_set_image_limits(ctx, static_cast<std::uint32_t>(kMaxPicturePixels), static_cast<std::uint32_t>(kMaxPicturePixels));
    return context;
}

Expected<spng_ihdr> CheckedHeader(spng_ctx* context)
{
    spng_ihdr header{};
    if (const int error = spng_get_ihdr(context, &header)) {
        return PngFailure("header", error);
    }
    // The product is taken in 64 bits, because two sides of 65536 would wrap to 0 in 32 bits.
    const std::uint64_t pixels = std::uint64_t{header.width} * header.height;
    if (pixels > kMaxPicturePixels) {
        return Failure{"The picture is " + std::to_string(header.width) + " x " + std::to_string(header.height) +
                       " pixels, more than " + std::to_string(kMaxPicturePixels) + " in all"};
    }
    return header;
}

PictureFacts ReadFacts(spng_ctx* context)
{
    PictureFacts facts;
    spng_iccp iccp{};
    // A missing chunk gives a nonzero result and leaves the facts at their defaults. The profile
    // bytes are copied into the facts, which outlive the context.
    if (spng_get_iccp(context, &iccp) == 0 && iccp.profile != nullptr) {
        const auto* profile = reinterpret_cast<const std::uint8_t*>(iccp.profile);
        facts.iccProfile.assign(profile, profile + iccp.profile_len);
    }
    spng_exif exif{};
    if (spng_get_exif(context, &exif) == 0 && exif.data != nullptr) {
        facts.orientation = ExifOrientation({reinterpret_cast<const std::uint8_t*>(exif.data), exif.length});
    }
    return facts;
}

Expected<RgbaImage> DecodeWhole(spng_ctx* context, const spng_ihdr& header)
{
    std::size_t length = 0;
    // libspng sizes the buffer for RGBA8 output whatever depth is stored.
    if (const int error = spng_decoded_image_size(context, SPNG_FMT_RGBA8, &length)) {
        return PngFailure("size", error);
    }
    RgbaImage image;
    image.pixels.resize(length);
    if (const int error = spng_decode_image(context, image.pixels.data(), length, SPNG_FMT_RGBA8, kDecodeFlags)) {
        return PngFailure("data", error);
    }
    // The chunks after the data are read so that damage there fails the read instead of passing
    // unnoticed.
    if (const int error = spng_decode_chunks(context)) {
        return PngFailure("trailing chunks", error);
    }
    // Both casts fit, since the context limits each side to kMaxPicturePixels, which is 2^27.
    image.width = static_cast<std::int32_t>(header.width);
    image.height = static_cast<std::int32_t>(header.height);
    return image;
}

} // namespace png

bool HasPngSignature(std::span<const std::uint8_t> bytes)
{
    return StartsWithSignature(bytes, kPngSignature);
}

Expected<RgbaImage> ReadPng(std::span<const std::uint8_t> bytes)
{
    // The check of offset against the size comes first, so the subtraction in count > size -
    // offset cannot wrap, and no pointer past the span is ever formed.
    const png::ReadAt readAt = [&](std::uint64_t offset, std::uint8_t* out, std::size_t count) {
        if (offset > bytes.size() || count > bytes.size() - offset) {
            return false;
        }
        std::copy_n(bytes.data() + offset, count, out);
        return true;
    };
    if (const Outcome problem = png::CheckFile(bytes.size(), readAt)) {
        return *problem;
    }
    Expected<png::Context> context = png::NewContext();
    if (!context) {
        // The reason is moved into a fresh Failure because the Expected here holds a Context, not
        // an RgbaImage.
        return Failure{context.Diagnostic()};
    }
    spng_ctx* const ctx = context->get();
    if (const int error = spng_set_png_buffer(ctx, bytes.data(), bytes.size())) {
        return png::PngFailure("input", error);
    }
    const Expected<spng_ihdr> header = png::CheckedHeader(ctx);
    if (!header) {
        return Failure{header.Diagnostic()};
    }
    PictureFacts facts = png::ReadFacts(ctx);
    Expected<RgbaImage> image = png::DecodeWhole(ctx, *header);
    // A failed decode returns its reason alone, with no facts attached.
    if (image) {
        image->facts = std::move(facts);
    }
    return image;
}

Expected<RgbaImage> ReadPngFile(const std::string& path)
{
    return ReadFileWith(path, [](std::span<const std::uint8_t> bytes) { return ReadPng(bytes); });
}

} // namespace picture
