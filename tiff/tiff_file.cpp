#include "tiff/tiff_file.h"

#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <utility>

namespace tiffmodule {

void Messages::Error(const char* format, va_list arguments)
{
    if (!firstError_.empty()) {
        return;
    }
    char line[512];
    const int written = std::vsnprintf(line, sizeof line, format, arguments);
    Error(written > 0 ? std::string(line) : std::string("libtiff reported an error"));
}

void Messages::Error(std::string error)
{
    if (!firstError_.empty()) {
        return;
    }
    firstError_ = std::move(error);
    // One line: libtiff's messages are, but a value quoted from the file may not be.
    for (char& c : firstError_) {
        if (c == '\n' || c == '\r') {
            c = ' ';
        }
    }
    // "Not a TIFF file" follows "cannot be read as a TIFF picture: "; an
    // upper-case word such as "LZWDecode" or "JPEG" keeps its case.
    if (firstError_.size() > 1 && std::isupper(static_cast<unsigned char>(firstError_[0])) &&
        std::islower(static_cast<unsigned char>(firstError_[1]))) {
        firstError_[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(firstError_[0])));
    }
}

namespace {

// Returning 1 tells libtiff the message is handled, so its global handler is not called.
int KeepError(TIFF*, void* messages, const char*, const char* format, va_list arguments)
{
    static_cast<Messages*>(messages)->Error(format, arguments);
    return 1;
}

int DropWarning(TIFF*, void*, const char*, const char*, va_list)
{
    return 1;
}

struct FreeOptions {
    void operator()(TIFFOpenOptions* options) const { TIFFOpenOptionsFree(options); }
};

} // namespace

TiffHandle OpenTiff(const char* path, Messages& messages)
{
    const std::unique_ptr<TIFFOpenOptions, FreeOptions> options(TIFFOpenOptionsAlloc());
    if (!options) {
        messages.Error("there is not enough memory to read it");
        return nullptr;
    }
    TIFFOpenOptionsSetErrorHandlerExtR(options.get(), KeepError, &messages);
    TIFFOpenOptionsSetWarningHandlerExtR(options.get(), DropWarning, nullptr);
    TIFFOpenOptionsSetMaxSingleMemAlloc(options.get(), kMaxSingleAllocation);
    // The options are copied into the handle: they need not outlive it.
    return TiffHandle(TIFFOpenExt(path, "r", options.get()));
}

} // namespace tiffmodule
