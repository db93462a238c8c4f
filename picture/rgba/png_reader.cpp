#include "picture/rgba/png_reader.h"

#include "picture/rgba/file_bytes.h"

#include <spng.h>

#include <algorithm>
#include <memory>

namespace picture {

namespace {

struct ContextFree {
    void operator()(spng_ctx* context) const { spng_ctx_free(context); }
};
using Context = std::unique_ptr<spng_ctx, ContextFree>;

Failure PngFailure(const char* step, int error)
{
    return Failure{std::string("PNG ") + step + ": " + spng_strerror(error)};
}

std::uint32_t Be32(const std::uint8_t* p)
{
    return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

// Walks the chunk list before decoding: an ancillary chunk (lower-case first
// letter) over the limit, or any chunk that runs past the end of the file,
// fails at once, whatever the library would skip.
Outcome CheckChunks(std::span<const std::uint8_t> bytes)
{
    std::size_t at = sizeof kPngSignature;
    while (at + 8 <= bytes.size()) {
        const std::uint32_t length = Be32(bytes.data() + at);
        const std::string type(reinterpret_cast<const char*>(bytes.data() + at + 4), 4);
        if (std::uint64_t{length} + 12 > bytes.size() - at) {
            return Failure{"PNG chunk " + type + " of " + std::to_string(length) +
                           " bytes runs past the end of the file"};
        }
        const bool ancillary = (type[0] & 0x20) != 0;
        if (ancillary && length > kMaxPngChunkBytes) {
            return Failure{"PNG chunk " + type + " of " + std::to_string(length) + " bytes is over the " +
                           std::to_string(kMaxPngChunkBytes) + " bytes read"};
        }
        if (type == "IEND") {
            return std::nullopt;
        }
        at += std::size_t{length} + 12;
    }
    return Failure{"PNG file cut short: no IEND chunk"};
}

} // namespace

bool HasPngSignature(std::span<const std::uint8_t> bytes)
{
    return bytes.size() >= sizeof kPngSignature && std::equal(std::begin(kPngSignature), std::end(kPngSignature), bytes.begin());
}

Expected<RgbaImage> ReadPng(std::span<const std::uint8_t> bytes)
{
    if (!HasPngSignature(bytes)) {
        return Failure{"Not a PNG file (no PNG signature)"};
    }
    if (const Outcome problem = CheckChunks(bytes)) {
        return *problem;
    }
    const Context context(spng_ctx_new(0));
    if (!context) {
        return Failure{"No memory"};
    }
    spng_ctx* const ctx = context.get();
    // Critical chunks with a bad CRC fail; ancillary ones are dropped.
    spng_set_crc_action(ctx, SPNG_CRC_ERROR, SPNG_CRC_DISCARD);
    spng_set_chunk_limits(ctx, kMaxPngChunkBytes, kMaxPngChunkCache);
    spng_set_image_limits(ctx, static_cast<std::uint32_t>(kMaxPicturePixels), static_cast<std::uint32_t>(kMaxPicturePixels));
    if (const int error = spng_set_png_buffer(ctx, bytes.data(), bytes.size())) {
        return PngFailure("input", error);
    }

    spng_ihdr header{};
    if (const int error = spng_get_ihdr(ctx, &header)) {
        return PngFailure("header", error);
    }
    const std::uint64_t pixels = std::uint64_t{header.width} * header.height;
    if (pixels > kMaxPicturePixels) {
        return Failure{"The picture is " + std::to_string(header.width) + " x " + std::to_string(header.height) +
                       " pixels, more than " + std::to_string(kMaxPicturePixels) + " in all"};
    }

    std::size_t length = 0;
    if (const int error = spng_decoded_image_size(ctx, SPNG_FMT_RGBA8, &length)) {
        return PngFailure("size", error);
    }
    RgbaImage image;
    image.pixels.resize(length);
    // No SPNG_DECODE_GAMMA: the samples are taken as stored.
    if (const int error = spng_decode_image(ctx, image.pixels.data(), length, SPNG_FMT_RGBA8, SPNG_DECODE_TRNS)) {
        return PngFailure("data", error);
    }
    // The chunks after the image, up to IEND: their CRCs are checked too.
    if (const int error = spng_decode_chunks(ctx)) {
        return PngFailure("trailing chunks", error);
    }
    image.width = static_cast<std::int32_t>(header.width);
    image.height = static_cast<std::int32_t>(header.height);
    return image;
}

Expected<RgbaImage> ReadPngFile(const std::string& path)
{
    return ReadFileWith(path, [](std::span<const std::uint8_t> bytes) { return ReadPng(bytes); });
}

} // namespace picture
