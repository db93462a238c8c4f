#pragma once
// TPcxReader: a run-length-encoded PCX picture into a device-independent
// TRasterBitmap that the reader owns. Five kinds are read: 1 bit in 1 plane
// (monochrome), 1 bit in 4 planes and 4 bits in 1 plane (16 colours), 8 bits
// in 1 plane (256 colours) and 8 bits in 3 planes (true colour).

#include "picture/raster_bitmap.h"

#include <memory>
#include <string>
#include <utility>

namespace platform {
class TStream;
}

namespace picture {

class TPcxReader {
public:
    TPcxReader() = default;
    TPcxReader(const TPcxReader&) = delete;
    TPcxReader& operator=(const TPcxReader&) = delete;

    // Opens the file for reading and reads it with LoadFromStream; a file that
    // cannot be opened gives no bytes, so the read fails.
    bool LoadFromFile(const std::string& fileName);
    // Reads a PCX picture from the stream's position. True: Bitmap() holds the
    // new picture. False: no bitmap, the stream is back where the header began
    // and Diagnostic() says why.
    bool LoadFromStream(platform::TStream& stream);

    // The picture of the last good read, or null. The reader owns it.
    TRasterBitmap* Bitmap() const { return bitmap_.get(); }
    // Hands the picture (or null) to the caller; the reader then holds none.
    std::unique_ptr<TRasterBitmap> ReleaseBitmap() { return std::move(bitmap_); }
    // Why the last read failed; empty after a good read.
    const std::string& Diagnostic() const { return diagnostic_; }
    // After a good read whose data ended before the picture was filled, what
    // is missing (those rows stay 0); empty after a whole one.
    const std::string& CutShort() const { return cutShort_; }

private:
    std::unique_ptr<TRasterBitmap> bitmap_;
    std::string diagnostic_;
    std::string cutShort_;
};

} // namespace picture
