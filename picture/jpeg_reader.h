#pragma once
// TJpegReader: a .jpg or .jpeg file into a TRasterBitmap, through libjpeg.
// Loading keeps the whole file in memory and reads only its header; the
// first DecodeBitmap decodes that copy once, and the reader keeps the result.
// The bitmap is the picture upright: an EXIF orientation (a phone's portrait
// photo is stored on its side) is applied while decoding.

#include "picture/orientation.h"
#include "picture/raster_bitmap.h"
#include "platform/pixel_block.h"

#include <cstdint>
#include <memory>
#include <string>

namespace platform {
class TStream;
}

namespace picture {

class TJpegReader {
public:
    TJpegReader() = default;
    TJpegReader(const TJpegReader&) = delete;
    TJpegReader& operator=(const TJpegReader&) = delete;
    ~TJpegReader() = default;

    // Empties the reader, then loads the file if it opens and has bytes.
    // True when the header gave a non-zero width and height.
    bool LoadFromFile(const std::string& path);
    // Empties the reader, then keeps every byte from the stream's position to
    // its end and reads the picture's size from their header. A header the
    // library cannot read leaves the reader empty.
    void LoadFromStream(platform::TStream& stream);

    // The decoded picture, owned by the reader: decoded on the first call after
    // a load, the same object on later calls. Null when the reader is empty or
    // decoding failed before the bitmap was made. A decode that breaks later
    // keeps the rows it got; the rows after them stay zero.
    TRasterBitmap* DecodeBitmap();
    // Hands the decoded bitmap (null when there is none) to the caller; later
    // DecodeBitmap calls return null until the next load.
    std::unique_ptr<TRasterBitmap> TakeBitmap();

    bool IsEmpty() const { return width_ == 0 || height_ == 0; }
    // The bitmap's size once decoded, otherwise the header's turned upright
    // (width and height exchanged for orientations 5 to 8); 0 when empty.
    std::uint32_t Width() const;
    std::uint32_t Height() const;

    // Why the last load or decode failed (the library's own text for its
    // errors); empty when nothing failed. Never shown by the reader.
    const std::string& Diagnostic() const { return diagnostic_; }
    // After a decode whose data ended early, what was missing (the library
    // gave the rest of the rows from no data); empty after a whole one.
    const std::string& CutShort() const { return cutShort_; }

private:
    void Empty();

    // The file's bytes, held in a block like a picture's: a camera's file then
    // costs a few page faults to read instead of thousands.
    platform::TPixelBlock data_;
    std::size_t dataSize_ = 0;
    std::uint32_t width_ = 0;
    std::uint32_t height_ = 0;
    Orientation orientation_ = Orientation::AsStored; // how the stored rows are seen upright
    std::unique_ptr<TRasterBitmap> bitmap_;
    bool decodeTried_ = false; // a load is decoded at most once, even when that fails
    std::string diagnostic_;
    std::string cutShort_;
};

} // namespace picture
