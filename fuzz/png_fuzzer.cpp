// Fuzz target: the converter's PNG reader (libspng with our limits and chunk
// checks) over the input's bytes, then its icon making on what it accepted;
// and the same bytes read as a file row by row (picture::PngRows), which must
// accept and refuse what the whole reader does and give the same pixels.

#include "fuzz/fuzz_input.h"
#include "fuzz/memory_file.h"
#include "fuzz/rgba_icon_making.h"
#include "picture/rgba/png_reader.h"
#include "picture/rgba/png_stream.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

// The picture as PngRows gives it: row by row, or whole when interlaced.
platform::Expected<picture::RgbaImage> ReadByRows(const std::string& path)
{
    auto rows = picture::PngRows::Open(path);
    if (!rows) {
        return platform::Failure{rows.Diagnostic()};
    }
    picture::PngRows& png = **rows;
    if (png.Interlaced()) {
        return png.DecodeWhole();
    }
    picture::RgbaImage image;
    image.width = png.Width();
    image.height = png.Height();
    const std::size_t rowBytes = static_cast<std::size_t>(image.width) * 4;
    image.pixels.assign(rowBytes * static_cast<std::size_t>(image.height), 0);
    std::int32_t expected = 0;
    const platform::Outcome problem = png.DecodeRows([&](std::int32_t y, const std::uint8_t* rgba) {
        // Every row once, top first.
        if (y != expected++ || y >= image.height) {
            std::abort();
        }
        std::memcpy(image.pixels.data() + rowBytes * static_cast<std::size_t>(y), rgba, rowBytes);
    });
    if (problem) {
        return *problem;
    }
    if (expected != image.height) {
        std::abort();
    }
    return image;
}

// Both readers agree: the same verdict, the same size and pixels.
void CheckSame(const platform::Expected<picture::RgbaImage>& whole,
               const platform::Expected<picture::RgbaImage>& byRows)
{
    if (static_cast<bool>(whole) != static_cast<bool>(byRows)) {
        std::abort();
    }
    if (!byRows) {
        if (byRows.Diagnostic().empty()) {
            std::abort();
        }
        return;
    }
    if (whole->width != byRows->width || whole->height != byRows->height || whole->pixels != byRows->pixels) {
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Over fuzz::kMaxRgbaPixels: skipped.
    if (fuzz::PngDeclaredPixels(data, size, 0) > fuzz::kMaxRgbaPixels) {
        return -1;
    }
    static fuzz::MemoryFile file;
    file.Rewrite({data, size});
    const auto whole = picture::ReadPng({data, size});
    CheckSame(whole, ReadByRows(file.Path()));
    fuzz::CheckReadAndMake(whole);
    return 0;
}
