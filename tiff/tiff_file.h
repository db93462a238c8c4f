#pragma once
// A TIFF file open through libtiff with handlers of its own: the first error
// libtiff reports is kept as one line, warnings are dropped, and neither ever
// reaches libtiff's process-wide handlers (which print to standard error).

#include <tiffio.h>

#include <memory>
#include <string>

namespace tiffmodule {

// What libtiff said while reading one file.
class Messages {
public:
    // The first error, its first letter lower-cased when it starts a word;
    // empty when there was none.
    const std::string& FirstError() const { return firstError_; }
    void Error(const char* format, va_list arguments);
    // Keeps `error` when no error came before it.
    void Error(std::string error);

private:
    std::string firstError_;
};

struct CloseTiff {
    void operator()(TIFF* tiff) const { TIFFClose(tiff); }
};
using TiffHandle = std::unique_ptr<TIFF, CloseTiff>;

// The largest single allocation libtiff may make for one file. A strip or tile
// is read into one buffer, so this bounds what a forged byte count or strip
// size can make it ask for; 256 MiB is a strip of 64 Mi pixels of 8-bit RGBA
// (half the pixels a picture may have at all), enough for every real file that
// is not one huge uncompressed strip, and half the memory a fuzz run allows.
inline constexpr tmsize_t kMaxSingleAllocation = tmsize_t{256} << 20;

// Opens `path` for reading, errors going to `messages` (which must outlive the
// handle): null when libtiff refuses it, the reason in `messages`.
TiffHandle OpenTiff(const char* path, Messages& messages);

} // namespace tiffmodule
