/*
 * Encodes an RGBA image to a PNG in memory with libspng. An encoder context writes an 8-bit
 * truecolour-with-alpha image at compression level 6 into its own buffer, and that buffer is
 * copied into a vector. The context and the buffer are held by unique_ptrs with their deleters, so
 * every return frees them.
 */
#include "convert/png_writer.h"

#include <spng.h>

#include <cstdlib>
#include <memory>

namespace convert {

namespace {

struct ContextFree {
    void operator()(spng_ctx* context) const { spng_ctx_free(context); }
};
struct BufferFree {
    void operator()(void* buffer) const { std::free(buffer); }
};

platform::Failure PngFailure(int error)
{
    // spng_strerror gives libspng's message for the error code.
    return platform::Failure{std::string("cannot encode the PNG image: ") + spng_strerror(error)};
}

} // namespace

platform::Expected<std::vector<std::uint8_t>> EncodePng(const picture::RgbaImage& image)
{
    const std::unique_ptr<spng_ctx, ContextFree> context(spng_ctx_new(SPNG_CTX_ENCODER));
    if (!context) {
        return platform::Failure{"no memory"};
    }
    spng_ctx* const ctx = context.get();
    spng_set_option(ctx, SPNG_ENCODE_TO_BUFFER, 1);
    spng_set_option(ctx, SPNG_IMG_COMPRESSION_LEVEL, 6);
    spng_ihdr header{};
    header.width = static_cast<std::uint32_t>(image.width);
    header.height = static_cast<std::uint32_t>(image.height);
    header.bit_depth = 8;
    header.color_type = SPNG_COLOR_TYPE_TRUECOLOR_ALPHA;
    // spng_set_ihdr returns a nonzero error code for a header it rejects.
    if (const int error = spng_set_ihdr(ctx, &header)) {
        return PngFailure(error);
    }
    // SPNG_FMT_PNG takes the pixels in the format the header declares, and SPNG_ENCODE_FINALIZE
    // writes the end of the file so the buffer is complete.
    if (const int error = spng_encode_image(ctx, image.pixels.data(), image.pixels.size(), SPNG_FMT_PNG,
                                            SPNG_ENCODE_FINALIZE)) {
        return PngFailure(error);
    }
    std::size_t length = 0;
    int error = 0;
    // libspng hands the encoded buffer to the caller, who frees it with free, hence BufferFree.
    const std::unique_ptr<void, BufferFree> buffer(spng_get_png_buffer(ctx, &length, &error));
    if (!buffer) {
        return PngFailure(error);
    }
    const auto* bytes = static_cast<const std::uint8_t*>(buffer.get());
    return std::vector<std::uint8_t>(bytes, bytes + length);
}

} // namespace convert
