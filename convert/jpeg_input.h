#pragma once
// A JPEG file opened for one streamed decode: the file, libjpeg's
// decompression with the header read, and how its rows come out. The header
// is read here once; whichever streamed way the converter takes (the preview
// painted by nearest pixel, or area scaling) then decodes from it.

#include "picture/jpeg_decoding.h"
#include "picture/jpeg_source.h"
#include "platform/result.h"
#include "platform/stream.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace convert {

struct JpegInput {
    platform::UniqueStdioFile file;
    picture::jpeg::TJpegDecompression jpeg; // after the file: destroyed before it closes
    picture::jpeg::Layout layout;
    std::int32_t width = 0; // as stored
    std::int32_t height = 0;
    picture::Orientation orientation = picture::Orientation::AsStored;
    std::vector<std::uint8_t> iccProfile; // empty when the file has none
};

// `path` opened and its header read; why not when the file does not open, the
// header cannot be read, its colour space is not decoded or the picture is
// larger than any decoded.
platform::Expected<std::unique_ptr<JpegInput>> OpenJpeg(const std::string& path);

} // namespace convert
