#pragma once
// What the converter's two PNG readers share (the one of a whole picture in
// memory, and the one that streams a file's rows): the check of the chunk
// list before anything is decoded, one libspng context set up with our limits,
// the header and its size checked, and the reasons each failure gives.

#include "picture/read_step.h"
#include "picture/rgba/rgba_image.h"

#include <spng.h>

#include <cstdint>
#include <functional>
#include <memory>

namespace picture::png {

struct ContextFree {
    void operator()(spng_ctx* context) const { spng_ctx_free(context); }
};
using Context = std::unique_ptr<spng_ctx, ContextFree>;

// The reason a libspng step failed.
Failure PngFailure(const char* step, int error);

// Reads `count` bytes at `offset` of the file into `out`; false when it cannot.
using ReadAt = std::function<bool(std::uint64_t offset, std::uint8_t* out, std::size_t count)>;

// The signature and the chunk list of a file of `size` bytes, walked before
// decoding: an ancillary chunk over kMaxPngChunkBytes, a chunk that runs past
// the end of the file, or no IEND chunk fails at once, whatever the library
// would skip.
Outcome CheckFile(std::uint64_t size, const ReadAt& readAt);

// A decoding context: critical chunks with a bad CRC fail, ancillary ones are
// dropped; chunk sizes and the picture's sides are limited.
Expected<Context> NewContext();

// The header, once the context has its input; a picture of more than
// kMaxPicturePixels fails.
Expected<spng_ihdr> CheckedHeader(spng_ctx* context);

// What the chunks before the picture's data say of how it is seen: its iCCP
// profile and its eXIf orientation (an eXIf chunk after the data is not read:
// the rows may be on their way by then).
PictureFacts ReadFacts(spng_ctx* context);

// The whole picture in 8-bit RGBA (interlaced or not), then the chunks after
// it up to IEND, their CRCs checked.
Expected<RgbaImage> DecodeWhole(spng_ctx* context, const spng_ihdr& header);

// The decoding flags of every read: tRNS becomes alpha; no SPNG_DECODE_GAMMA,
// the samples are taken as stored.
inline constexpr int kDecodeFlags = SPNG_DECODE_TRNS;

} // namespace picture::png
