#include "picture/jpeg_source.h"

#include "picture/cut_short.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>

#include <jerror.h>

namespace picture::jpeg {

namespace {

// ---- Error manager --------------------------------------------------------

TErrorManager& ErrorManagerOf(j_common_ptr info) { return *reinterpret_cast<TErrorManager*>(info->err); }

// Keeps the library's text for the failure and jumps back to TJpegDecompression::Run;
// it never returns into the library.
[[noreturn]] void ExitToReader(j_common_ptr info)
{
    TErrorManager& error = ErrorManagerOf(info);
    (*error.pub.format_message)(info, error.message);
    std::longjmp(error.exit, 1);
}

} // namespace

void FailLibraryCall(j_common_ptr info, const char* text)
{
    TErrorManager& error = ErrorManagerOf(info);
    std::snprintf(error.message, sizeof error.message, "%s", text);
    std::longjmp(error.exit, 1);
}

namespace {

// Warnings and trace messages are dropped: nothing is ever printed.
void DropMessage(j_common_ptr, int) {}
void DropOutput(j_common_ptr) {}

void ResetErrorManager(j_common_ptr info)
{
    info->err->msg_code = 0;
    info->err->num_warnings = 0;
}

// The library's standard manager supplies the message tables and format_message,
// which only error_exit uses, to keep the failure's text; every routine that
// could print or stop the process is replaced.
void InstallErrorManager(TErrorManager& error)
{
    jpeg_std_error(&error.pub);
    error.pub.error_exit = ExitToReader;
    error.pub.emit_message = DropMessage;
    error.pub.output_message = DropOutput;
    error.pub.reset_error_mgr = ResetErrorManager;
    error.message[0] = '\0';
}

// ---- Source over memory or an open file -----------------------------------

// The source manager with its read position over the data (or the file it
// reads from) and its own input buffer. It lives in the library's permanent
// pool, so destroying the decompression object frees it.
struct TMemorySource {
    jpeg_source_mgr pub;
    std::FILE* file;          // when set, bytes come from here and `data` is unused
    const std::uint8_t* data;
    std::size_t size;
    std::size_t offset;       // next byte of `data` to hand over
    bool nothingDelivered;    // since init_source
    bool endedEarly;          // the data ended before the end-of-image marker
    std::int64_t rowsMissing; // after an early end: the picture's rows it left out; -1 when unknown
    JOCTET buffer[kSourceBufferSize];
};

TMemorySource& SourceOf(j_decompress_ptr info) { return *reinterpret_cast<TMemorySource*>(info->src); }

// The first early end, with the rows it leaves out when the decode tells:
// a picture of one interleaved sequential scan is decoded as its data comes,
// one row of blocks after another, so the rows of blocks completed are the
// rows its data held, whatever scale it is decoded at; a progressive or
// multi-scan one is read whole before any row comes out, and says nothing.
void NoteEarlyEnd(j_decompress_ptr info, TMemorySource& source)
{
    if (source.endedEarly) {
        return;
    }
    source.endedEarly = true;
    const bool rowsTell = !info->progressive_mode && info->comps_in_scan == info->num_components &&
                          info->output_height > 0 && info->max_v_samp_factor > 0;
    if (!rowsTell) {
        source.rowsMissing = -1;
        return;
    }
    const std::int64_t rows = info->image_height;
    const std::int64_t blockRowHeight = std::int64_t{info->max_v_samp_factor} * DCTSIZE;
    source.rowsMissing = rows - std::min(rows, std::int64_t{info->input_iMCU_row} * blockRowHeight);
}

void InitSource(j_decompress_ptr info) { SourceOf(info).nothingDelivered = true; }

boolean FillInputBuffer(j_decompress_ptr info)
{
    TMemorySource& source = SourceOf(info);
    std::size_t count = 0;
    if (source.file != nullptr) {
        count = std::fread(source.buffer, 1, kSourceBufferSize, source.file);
    } else {
        count = std::min(kSourceBufferSize, source.size - source.offset);
        if (count > 0) {
            std::memcpy(source.buffer, source.data + source.offset, count);
            source.offset += count;
        }
    }
    if (count > 0) {
        source.pub.bytes_in_buffer = count;
    } else {
        if (source.nothingDelivered) {
            ERREXIT(info, JERR_INPUT_EMPTY);
        }
        // Data that ends early ends the picture: the library finishes on an
        // end-of-image marker, after a warning that the error manager drops.
        WARNMS(info, JWRN_JPEG_EOF);
        NoteEarlyEnd(info, source);
        source.buffer[0] = 0xFF;
        source.buffer[1] = JPEG_EOI;
        source.pub.bytes_in_buffer = 2;
    }
    source.pub.next_input_byte = source.buffer;
    source.nothingDelivered = false;
    return TRUE; // the source never suspends
}

void SkipInputData(j_decompress_ptr info, long count)
{
    if (count <= 0) {
        return;
    }
    jpeg_source_mgr& source = *info->src;
    while (count > static_cast<long>(source.bytes_in_buffer)) {
        count -= static_cast<long>(source.bytes_in_buffer);
        FillInputBuffer(info);
    }
    source.next_input_byte += count;
    source.bytes_in_buffer -= static_cast<std::size_t>(count);
}

void TermSource(j_decompress_ptr) {}

} // namespace

TJpegDecompression::TJpegDecompression()
{
    InstallErrorManager(error_);
    info_.err = &error_.pub;
}

TJpegDecompression::~TJpegDecompression()
{
    // Safe whether or not jpeg_create_decompress ran or completed: it frees
    // what the memory manager holds, if there is one.
    jpeg_destroy_decompress(&info_);
}

void TJpegDecompression::Create(const std::uint8_t* data, std::size_t size)
{
    Create(nullptr, data, size);
}

void TJpegDecompression::Create(std::FILE* file)
{
    Create(file, nullptr, 0);
}

void TJpegDecompression::Create(std::FILE* file, const std::uint8_t* data, std::size_t size)
{
    jpeg_create_decompress(&info_);
    void* memory = (*info_.mem->alloc_small)(reinterpret_cast<j_common_ptr>(&info_), JPOOL_PERMANENT,
                                             sizeof(TMemorySource));
    auto* source = new (memory) TMemorySource{};
    source->pub.init_source = InitSource;
    source->pub.fill_input_buffer = FillInputBuffer;
    source->pub.skip_input_data = SkipInputData;
    source->pub.resync_to_restart = jpeg_resync_to_restart;
    source->pub.term_source = TermSource;
    source->pub.bytes_in_buffer = 0;
    source->pub.next_input_byte = nullptr;
    source->file = file;
    source->data = data;
    source->size = size;
    source->offset = 0;
    source->endedEarly = false;
    source->rowsMissing = -1;
    info_.src = &source->pub;
}

std::string TJpegDecompression::CutShort() const
{
    if (info_.src == nullptr) {
        return {};
    }
    const auto& source = *reinterpret_cast<const TMemorySource*>(info_.src);
    if (!source.endedEarly || source.rowsMissing == 0) {
        return {}; // every row came: only the end-of-image marker was missing
    }
    return source.rowsMissing < 0 ? std::string(kDataEndsEarly)
                                  : RowsMissing(source.rowsMissing, info_.image_height);
}

} // namespace picture::jpeg
