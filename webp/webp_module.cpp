// The WebP module (qvtarvel-webp.so): the functions of picture_module_abi.h
// over libwebp. It is the only code that links libwebp.
//
// A still picture, or an animation's first frame placed at its offset on a
// transparent canvas (as libwebp's WebPAnimDecoder and Pillow show it), is
// decoded straight into the caller's pixels, at the canvas size or smaller
// through libwebp's own scaling, so no bitmap of the full size is made for a
// small icon. The incremental decoder keeps the rows a file cut short has.

#include "modules/module_text.h"
#include "modules/picture_module_entry.h"

#include <webp/decode.h>
#include <webp/demux.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

// An open WebP file: its bytes, kept for the decoder, and where its first
// frame lies on the canvas.
struct QvPicture {
    std::vector<std::uint8_t> bytes;
    int canvasWidth = 0;
    int canvasHeight = 0;
    int frameLeft = 0;
    int frameTop = 0;
    int frameWidth = 0;
    int frameHeight = 0;
    const std::uint8_t* frameData = nullptr; // within `bytes`
    std::size_t frameSize = 0;
    bool frameComplete = false;
    // The ICCP and EXIF chunks' payloads, within `bytes`; empty when absent.
    const std::uint8_t* iccProfile = nullptr;
    std::size_t iccProfileSize = 0;
    const std::uint8_t* exif = nullptr;
    std::size_t exifSize = 0;
};

namespace {

// Larger files are refused before being read: a picture within the pixel
// limit, lossless even, compresses to far less.
constexpr std::int64_t kMaxFileBytes = std::int64_t{1} << 30;

struct FileClose {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
struct DemuxDelete {
    void operator()(WebPDemuxer* demux) const { WebPDemuxDelete(demux); }
};
struct IDecoderDelete {
    void operator()(WebPIDecoder* decoder) const { WebPIDelete(decoder); }
};
struct IteratorRelease {
    void operator()(WebPIterator* iterator) const { WebPDemuxReleaseIterator(iterator); }
};
struct ChunkIteratorRelease {
    void operator()(WebPChunkIterator* iterator) const { WebPDemuxReleaseChunkIterator(iterator); }
};
// Frees what libwebp allocated for the output (nothing, with external
// memory, but the contract is to call it).
struct DecBufferFree {
    void operator()(WebPDecBuffer* buffer) const { WebPFreeDecBuffer(buffer); }
};

// Why libwebp stopped, to follow "cannot be read as a WebP picture: ".
std::string StatusReason(VP8StatusCode status)
{
    switch (status) {
    case VP8_STATUS_OUT_OF_MEMORY: return "there is not enough memory to decode it (out of memory)";
    case VP8_STATUS_INVALID_PARAM: return "libwebp refused to decode it at this size (invalid parameter)";
    case VP8_STATUS_BITSTREAM_ERROR: return "its data is damaged (bitstream error)";
    case VP8_STATUS_UNSUPPORTED_FEATURE: return "it uses a feature libwebp does not support (unsupported feature)";
    case VP8_STATUS_SUSPENDED:
    case VP8_STATUS_NOT_ENOUGH_DATA: return "its data ends before any row of the picture (not enough data)";
    case VP8_STATUS_USER_ABORT: return "its decoding was stopped (user abort)";
    case VP8_STATUS_OK: break;
    }
    return "libwebp failed to decode it";
}

// The whole file, or empty with the reason.
bool ReadFile(const char* path, std::vector<std::uint8_t>& bytes, std::string& reason)
{
    const std::unique_ptr<std::FILE, FileClose> file(std::fopen(path, "rb"));
    if (!file) {
        reason = std::string("the file cannot be opened (") + std::strerror(errno) + ")";
        return false;
    }
    if (std::fseek(file.get(), 0, SEEK_END) != 0) {
        reason = "the file cannot be read from its start to its end";
        return false;
    }
    const long size = std::ftell(file.get());
    if (size < 0 || std::fseek(file.get(), 0, SEEK_SET) != 0) {
        reason = "the file cannot be read from its start to its end";
        return false;
    }
    if (size > kMaxFileBytes) {
        reason = "the file is larger than " + std::to_string(kMaxFileBytes >> 20) + " MiB";
        return false;
    }
    try {
        bytes.resize(static_cast<std::size_t>(size));
    } catch (const std::bad_alloc&) {
        reason = "there is not enough memory to read the file";
        return false;
    }
    if (std::fread(bytes.data(), 1, bytes.size(), file.get()) != bytes.size()) {
        reason = std::ferror(file.get()) != 0 ? std::string("the file cannot be read (") + std::strerror(errno) + ")"
                                              : std::string("the file became shorter while it was read");
        return false;
    }
    return true;
}

// The payload of the first chunk named `fourcc`, within the demuxed bytes;
// left empty when there is none.
void FindChunk(const WebPDemuxer& demux, const char* fourcc, const std::uint8_t*& data, std::size_t& size)
{
    WebPChunkIterator chunk{};
    if (!WebPDemuxGetChunk(&demux, fourcc, 1, &chunk)) {
        return;
    }
    const std::unique_ptr<WebPChunkIterator, ChunkIteratorRelease> release(&chunk);
    data = chunk.chunk.bytes;
    size = chunk.chunk.size;
}

// The first frame's place and bytes from the demuxer, which may have parsed
// only part of a file cut short.
bool FindFirstFrame(QvPicture& picture, std::string& reason)
{
    WebPData data{picture.bytes.data(), picture.bytes.size()};
    WebPDemuxState state = WEBP_DEMUX_PARSE_ERROR;
    const std::unique_ptr<WebPDemuxer, DemuxDelete> demux(WebPDemuxPartial(&data, &state));
    if (!demux || state == WEBP_DEMUX_PARSE_ERROR) {
        reason = "its container is damaged or it is not a WebP file";
        return false;
    }
    if (state == WEBP_DEMUX_PARSING_HEADER) {
        reason = "its header is cut short";
        return false;
    }
    picture.canvasWidth = static_cast<int>(WebPDemuxGetI(demux.get(), WEBP_FF_CANVAS_WIDTH));
    picture.canvasHeight = static_cast<int>(WebPDemuxGetI(demux.get(), WEBP_FF_CANVAS_HEIGHT));
    if (picture.canvasWidth <= 0 || picture.canvasHeight <= 0) {
        reason = "its canvas has no size";
        return false;
    }
    reason = modules::TooManyPixels(static_cast<std::uint64_t>(picture.canvasWidth),
                                    static_cast<std::uint64_t>(picture.canvasHeight));
    if (!reason.empty()) {
        return false;
    }
    FindChunk(*demux, "ICCP", picture.iccProfile, picture.iccProfileSize);
    FindChunk(*demux, "EXIF", picture.exif, picture.exifSize);
    WebPIterator iterator{};
    if (!WebPDemuxGetFrame(demux.get(), 1, &iterator)) {
        reason = state == WEBP_DEMUX_DONE ? "it has no frame" : "its data ends before its first frame";
        return false;
    }
    const std::unique_ptr<WebPIterator, IteratorRelease> release(&iterator);
    if (iterator.fragment.bytes == nullptr || iterator.fragment.size == 0 || iterator.width <= 0 ||
        iterator.height <= 0) {
        reason = "its data ends before its first frame";
        return false;
    }
    picture.frameLeft = iterator.x_offset;
    picture.frameTop = iterator.y_offset;
    picture.frameWidth = iterator.width;
    picture.frameHeight = iterator.height;
    picture.frameData = iterator.fragment.bytes;
    picture.frameSize = iterator.fragment.size;
    picture.frameComplete = iterator.complete != 0;
    return true;
}

QvPicture* Open(const char* path, int* width, int* height, QvText reason)
{
    try {
        auto picture = std::make_unique<QvPicture>();
        std::string why;
        if (!ReadFile(path, picture->bytes, why) || !FindFirstFrame(*picture, why)) {
            modules::Tell(reason, why);
            return nullptr;
        }
        *width = picture->canvasWidth;
        *height = picture->canvasHeight;
        return picture.release();
    } catch (const std::bad_alloc&) {
        modules::Tell(reason, "there is not enough memory to read it");
        return nullptr;
    }
}

// Where the first frame goes in a width x height decoding of the canvas: the
// frame scaled by the same factors as the canvas, its edges rounded down, so
// that frames which tile the canvas still tile it.
struct Placement {
    int left;
    int top;
    int width;
    int height;
};

int ScaledEdge(int edge, int size, int canvasSize)
{
    return static_cast<int>(std::int64_t{edge} * size / canvasSize);
}

Placement PlaceFrame(const QvPicture& picture, int width, int height)
{
    const int left = ScaledEdge(picture.frameLeft, width, picture.canvasWidth);
    const int top = ScaledEdge(picture.frameTop, height, picture.canvasHeight);
    const int right = ScaledEdge(picture.frameLeft + picture.frameWidth, width, picture.canvasWidth);
    const int bottom = ScaledEdge(picture.frameTop + picture.frameHeight, height, picture.canvasHeight);
    // A frame scaled below a pixel still covers one.
    const int placedLeft = std::min(left, width - 1);
    const int placedTop = std::min(top, height - 1);
    return {placedLeft, placedTop, std::max(right - placedLeft, 1), std::max(bottom - placedTop, 1)};
}

int Decode(QvPicture* picture, int width, int height, unsigned char* rgba, QvText note)
{
    if (width <= 0 || height <= 0 || width > picture->canvasWidth || height > picture->canvasHeight) {
        modules::Tell(note, "it cannot be decoded at " + std::to_string(width) + " x " + std::to_string(height));
        return kQvFailed;
    }
    const Placement place = PlaceFrame(*picture, width, height);
    const bool scaled = place.width != picture->frameWidth || place.height != picture->frameHeight;

    WebPDecoderConfig config;
    if (!WebPInitDecoderConfig(&config)) {
        modules::Tell(note, "the libwebp loaded does not match the one the module was built with");
        return kQvFailed;
    }
    // no_fancy_upsampling and bypass_filtering are left off: when it scales
    // below three quarters on both axes, as for every icon of a large picture,
    // libwebp already skips both (WebPIoInitFromOptions). Measured on a
    // 4000 x 3000 lossy picture decoded to 144 x 108: 36 ms with or without
    // either, and the 48-pixel icon identical (mean and largest difference 0).
    // Nearer its own size the filter is kept, where it can be seen.
    if (scaled) {
        config.options.use_scaling = 1;
        config.options.scaled_width = place.width;
        config.options.scaled_height = place.height;
    }
    // The frame's pixels written in place, rows a canvas row apart.
    const std::size_t stride = std::size_t{4} * static_cast<std::size_t>(width);
    config.output.colorspace = MODE_RGBA;
    config.output.is_external_memory = 1;
    config.output.u.RGBA.rgba = rgba + static_cast<std::size_t>(place.top) * stride +
                                std::size_t{4} * static_cast<std::size_t>(place.left);
    config.output.u.RGBA.stride = static_cast<int>(stride);
    config.output.u.RGBA.size = static_cast<std::size_t>(place.height - 1) * stride +
                                std::size_t{4} * static_cast<std::size_t>(place.width);
    const std::unique_ptr<WebPDecBuffer, DecBufferFree> output(&config.output);

    const std::unique_ptr<WebPIDecoder, IDecoderDelete> decoder(WebPIDecode(nullptr, 0, &config));
    if (!decoder) {
        modules::Tell(note, "there is not enough memory to decode it (out of memory)");
        return kQvFailed;
    }
    const VP8StatusCode status = WebPIUpdate(decoder.get(), picture->frameData, picture->frameSize);
    if (status == VP8_STATUS_OK) {
        return kQvWhole;
    }
    if (status != VP8_STATUS_SUSPENDED) {
        modules::Tell(note, StatusReason(status));
        return kQvFailed;
    }
    // The data ended early: the rows decoded so far stay.
    int rowsDone = 0;
    if (WebPIDecGetRGB(decoder.get(), &rowsDone, nullptr, nullptr, nullptr) == nullptr || rowsDone <= 0) {
        modules::Tell(note, StatusReason(VP8_STATUS_NOT_ENOUGH_DATA));
        return kQvFailed;
    }
    const int missing = place.height - std::min(rowsDone, place.height);
    if (missing == 0) {
        return kQvWhole;
    }
    // Counted in the picture's own rows whatever size it was decoded at (to a
    // few rows: the scaling holds some back), as the line speaks of the file.
    const std::int64_t ownMissing = std::max<std::int64_t>(
        1, (std::int64_t{missing} * picture->canvasHeight + height / 2) / height);
    modules::Tell(note, std::to_string(ownMissing) + " of " + std::to_string(picture->canvasHeight) +
                            " rows missing");
    return kQvCutShort;
}

void Facts(QvPicture* picture, QvPictureFacts* facts)
{
    facts->iccProfile = picture->iccProfile;
    facts->iccProfileSize = picture->iccProfileSize;
    facts->exif = picture->exif;
    facts->exifSize = picture->exifSize;
    facts->orientation = 0; // WebP has no orientation of its own: the EXIF chunk's is read by the converter
}

} // namespace

QV_PICTURE_MODULE(1, Open, Decode, Facts)
