#pragma once
// A PNG file read one row at a time, so that no bitmap of the whole picture is
// made: the file opened once, its chunk list walked and its header read as
// ReadPngFile reads them (the same limits, the same reasons), then its rows
// decoded in 8-bit RGBA, top first, exactly the pixels ReadPngFile gives. An
// interlaced picture has no row complete before the last pass: it is decoded whole.

#include "picture/read_step.h"
#include "picture/rgba/rgba_image.h"
#include "platform/stream.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

struct spng_ctx;

namespace picture {

class PngRows {
public:
    // `path` opened, its chunks walked and its header read; why not when it cannot be.
    static Expected<std::unique_ptr<PngRows>> Open(const std::string& path);

    std::int32_t Width() const { return width_; }
    std::int32_t Height() const { return height_; }
    bool Interlaced() const { return interlaced_; }
    // Its colour profile and orientation, from the chunks before its data.
    const PictureFacts& Facts() const { return facts_; }

    // Not interlaced: every row to `row` (y, then width x 4 bytes), top first,
    // then the chunks after the picture read; why not when a step fails
    // (the rows given before it stay given). Once.
    using RowSink = std::function<void(std::int32_t y, const std::uint8_t* rgba)>;
    Outcome DecodeRows(const RowSink& row);

    // The whole picture, interlaced or not. Once, instead of DecodeRows.
    Expected<RgbaImage> DecodeWhole();

private:
    struct ContextFree {
        void operator()(spng_ctx* context) const;
    };

    PngRows() = default;

    platform::UniqueStdioFile file_;
    std::unique_ptr<spng_ctx, ContextFree> context_; // after the file: freed before it closes
    std::int32_t width_ = 0;
    std::int32_t height_ = 0;
    bool interlaced_ = false;
    PictureFacts facts_;
};

} // namespace picture
