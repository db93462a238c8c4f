#pragma once
// The floor the converter is timed against: libjpeg decoding every row of a
// JPEG file at full size, with the library's default settings, into a buffer
// of one row, as djpeg does. The benchmark runs this loop in its own process
// and jpeg_floor runs it as a program of its own, so both floors are the
// same work.

#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>

namespace bench {

// Decodes every row of the JPEG file `path`; false when it does not open.
// libjpeg's standard error manager ends the process on a broken file.
// The row is malloc'ed, not a std::vector, so that jpeg_floor needs no C++
// runtime and starts like djpeg, with libjpeg and the C library only.
inline bool DecodeEveryRow(const char* path)
{
    std::FILE* file = std::fopen(path, "rb");
    if (file == nullptr) {
        return false;
    }
    jpeg_decompress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&info);
    jpeg_stdio_src(&info, file);
    jpeg_read_header(&info, TRUE);
    jpeg_start_decompress(&info);
    auto* row = static_cast<JSAMPLE*>(std::malloc(std::size_t{info.output_width} * info.output_components));
    JSAMPROW rows[] = {row};
    while (info.output_scanline < info.output_height) {
        jpeg_read_scanlines(&info, rows, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    std::free(row);
    std::fclose(file);
    return true;
}

} // namespace bench
