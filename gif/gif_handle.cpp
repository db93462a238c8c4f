/*
 * Opens a GIF file with std::fopen, gives giflib a read callback over it, and turns giflib and C
 * library error texts into reason lines.
 */
#include "gif/gif_handle.h"

#include <cctype>
#include <cerrno>
#include <cstring>

namespace gifmodule {

namespace {

// giflib's input function: as many of `count` bytes as the file still has.
int ReadFromFile(GifFileType* gif, GifByteType* bytes, int count)
{
    if (count <= 0) {
        return 0;
    }
    auto* const file = static_cast<std::FILE*>(gif->UserData);
    // UserData is the FILE* given to DGifOpen; returning fewer bytes than asked tells giflib the
    // data ran out.
    return static_cast<int>(std::fread(bytes, 1, static_cast<std::size_t>(count), file));
}

// Shapes a message to follow a colon: "Bad data." followed by a newline becomes "bad data".
std::string Line(std::string text)
{
    if (!text.empty()) {
        text.front() = static_cast<char>(std::tolower(static_cast<unsigned char>(text.front())));
    }
    while (!text.empty() && (text.back() == '.' || text.back() == '\n')) {
        text.pop_back();
    }
    return text;
}

} // namespace

std::string GifReason(int error)
{
    const char* const text = GifErrorString(error);
    return text != nullptr ? Line(text) : "giflib fails with error " + std::to_string(error);
}

std::unique_ptr<GifSource> GifSource::Open(const char* path, std::string& reason)
{
    std::unique_ptr<GifSource> source(new GifSource);
    source->file_.reset(std::fopen(path, "rb"));
    if (!source->file_) {
        reason = Line(std::strerror(errno));
        return nullptr;
    }
    int error = 0;
    // On failure the null return destroys source, and its file is closed with it.
    source->gif_.reset(DGifOpen(source->file_.get(), ReadFromFile, &error));
    if (!source->gif_) {
        reason = GifReason(error);
        return nullptr;
    }
    return source;
}

} // namespace gifmodule
