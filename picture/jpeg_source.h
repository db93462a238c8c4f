#pragma once
// The glue between the JPEG reader and libjpeg's classic decompression
// interface: a decompression object that owns its error manager and is always
// destroyed, an error manager that never prints and leaves the library by a
// long jump, and a data source over bytes already in memory or an open file.
//
// How a fatal error leaves the library: error_exit formats the library's
// message into the error manager and long-jumps back to TJpegDecompression::Run,
// the only function that calls setjmp. Everything between that setjmp and the
// jump is either libjpeg's C code, our C-style callbacks or the step passed to
// Run; none of them keeps an object with a non-trivial destructor alive, so
// the jump skips no destructor and is well-defined. Objects that need
// cleaning up (the decompression object itself, the reader's bitmap) live in
// the frames above Run and are destroyed normally after Run returns false.

#include <csetjmp>
#include <cstddef>
#include <cstdint>
#include <cstdio> // jpeglib.h uses FILE and size_t without including their headers
#include <string>

#include <jpeglib.h>

namespace picture::jpeg {

// Bytes the source manager hands to the library per fill. libjpeg-turbo takes
// its fast Huffman decoder only while the buffer still holds 512 bytes per
// block of an MCU (3 KiB for common 4:2:0 colour); with 4 KiB fills most
// blocks went through the slow one. 64 KiB also makes a read from a file of
// megabytes a hundred system calls instead of thousands.
inline constexpr std::size_t kSourceBufferSize = std::size_t{1} << 16;

// libjpeg's error manager with the jump target and the text of the fatal error.
// The library knows only `pub`, the first member, and the error exit casts back.
struct TErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf exit;
    char message[JMSG_LENGTH_MAX];
};

// Fails the running library call as libjpeg's own errors do, with `text` as
// the failure's message: back to TJpegDecompression::Run, never returning.
[[noreturn]] void FailLibraryCall(j_common_ptr info, const char* text);

// One libjpeg decompression object for one load or one decode; the destructor
// destroys it on every path.
class TJpegDecompression {
public:
    TJpegDecompression();
    ~TJpegDecompression();
    TJpegDecompression(const TJpegDecompression&) = delete;
    TJpegDecompression& operator=(const TJpegDecompression&) = delete;

    // Runs `step` (which calls into the library) and returns true, or returns false
    // as soon as the library reports a fatal error; Diagnostic() then says which.
    // `step` must not keep objects with non-trivial destructors alive while it
    // calls the library: a fatal error jumps out of it without unwinding.
    template <typename Step>
    bool Run(Step&& step)
    {
        if (setjmp(error_.exit) != 0) {
            return false;
        }
        step();
        return true;
    }

    // Within a step: jpeg_create_decompress with the reader's error manager, then
    // the memory source over `size` bytes at `data` (which must outlive this object).
    void Create(const std::uint8_t* data, std::size_t size);
    // The same over a file open for reading (which must outlive this object),
    // read kSourceBufferSize bytes at a time; its end ends the data as the
    // end of memory does.
    void Create(std::FILE* file);

    j_decompress_ptr Info() { return &info_; }
    // libjpeg's text for the last fatal error; empty when there was none.
    std::string Diagnostic() const { return error_.message; }
    // When the data ended before the end-of-image marker (the library then
    // gives the rest of the picture from no data): what was missing, as far
    // as the decode could tell when the data ended; else empty.
    std::string CutShort() const;

private:
    void Create(std::FILE* file, const std::uint8_t* data, std::size_t size);

    jpeg_decompress_struct info_{};
    TErrorManager error_{};
};

} // namespace picture::jpeg
