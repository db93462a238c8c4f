/*
 * Implements PngRows. Open opens the file once and walks its chunks with pread on its descriptor.
 * It then hands the same stdio stream to a new libspng context and reads the header and facts from
 * it. After Open, either DecodeRows or DecodeWhole decodes the picture from that context. The
 * member order frees the context before the file closes.
 */
#include "picture/rgba/png_stream.h"

#include "picture/rgba/file_bytes.h"
#include "picture/rgba/png_decoding.h"
#include "platform/diagnostic.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace picture {

void PngRows::ContextFree::operator()(spng_ctx* context) const
{
    spng_ctx_free(context);
}

Expected<std::unique_ptr<PngRows>> PngRows::Open(const std::string& path)
{
    // Plain new is used because the constructor is private, out of make_unique's reach.
    std::unique_ptr<PngRows> rows(new PngRows);
    rows->file_ = platform::OpenRegularStdioFile(path);
    if (!rows->file_) {
        return Failure{platform::CannotOpenDiagnostic(errno)};
    }
    const int descriptor = fileno(rows->file_.get());
    struct stat status {};
    if (fstat(descriptor, &status) != 0) {
        return Failure{"Cannot read the file"};
    }
    if (const Outcome problem = FileSizeProblem(status.st_size)) {
        return *problem;
    }
    // The chunk list is walked by offset, leaving the stream where it starts.
    const png::ReadAt readAt = [descriptor](std::uint64_t offset, std::uint8_t* out, std::size_t count) {
        // A short read counts as a failure, just like an error.
        return pread(descriptor, out, count, static_cast<off_t>(offset)) == static_cast<ssize_t>(count);
    };
    if (const Outcome problem = png::CheckFile(static_cast<std::uint64_t>(status.st_size), readAt)) {
        return *problem;
    }
    Expected<png::Context> context = png::NewContext();
    if (!context) {
        return Failure{context.Diagnostic()};
    }
    // Ownership passes from png::Context's deleter to this object's own. Any later failure frees
    // the context together with the object.
    rows->context_.reset(context->release());
    spng_ctx* const ctx = rows->context_.get();
    if (const int error = spng_set_png_file(ctx, rows->file_.get())) {
        return png::PngFailure("input", error);
    }
    const Expected<spng_ihdr> header = png::CheckedHeader(ctx);
    if (!header) {
        return Failure{header.Diagnostic()};
    }
    rows->width_ = static_cast<std::int32_t>(header->width);
    rows->height_ = static_cast<std::int32_t>(header->height);
    rows->interlaced_ = header->interlace_method != SPNG_INTERLACE_NONE;
    rows->facts_ = png::ReadFacts(ctx);
    return rows;
}

Outcome PngRows::DecodeRows(const RowSink& row)
{
    spng_ctx* const ctx = context_.get();
    std::size_t length = 0;
    if (const int error = spng_decoded_image_size(ctx, SPNG_FMT_RGBA8, &length)) {
        return png::PngFailure("size", error);
    }
    if (const int error =
            spng_decode_image(ctx, nullptr, 0, SPNG_FMT_RGBA8, png::kDecodeFlags | SPNG_DECODE_PROGRESSIVE)) {
        return png::PngFailure("data", error);
    }
    // One row is the RGBA8 size divided by the height: for 640 x 480, 1,228,800 / 480 = 2560
    // bytes.
    std::vector<std::uint8_t> pixels(length / static_cast<std::size_t>(height_));
    for (std::int32_t y = 0; y < height_; ++y) {
        // The last row comes with the end of the picture.
        const int error = spng_decode_row(ctx, pixels.data(), pixels.size());
        // SPNG_EOI on any row but the last, or any other error, fails the decode.
        if (error != 0 && !(error == SPNG_EOI && y + 1 == height_)) {
            return png::PngFailure("data", error);
        }
        // The same buffer is reused for every row, so the sink must copy whatever it keeps before
        // it returns.
        row(y, pixels.data());
    }
    if (const int error = spng_decode_chunks(ctx)) {
        return png::PngFailure("trailing chunks", error);
    }
    return std::nullopt;
}

Expected<RgbaImage> PngRows::DecodeWhole()
{
    // Only the sides are filled in, because png::DecodeWhole reads no other header field.
    spng_ihdr header{};
    header.width = static_cast<std::uint32_t>(width_);
    header.height = static_cast<std::uint32_t>(height_);
    Expected<RgbaImage> image = png::DecodeWhole(context_.get(), header);
    if (image) {
        // The facts are copied rather than moved, so Facts() still answers after the decode.
        image->facts = facts_;
    }
    return image;
}

} // namespace picture
