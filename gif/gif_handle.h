#pragma once
// A GIF file open through giflib: the std::FILE it reads with a callback of
// its own (never giflib's file functions) and giflib's handle, each closed by
// its deleter, the handle first.

#include <gif_lib.h>

#include <cstdio>
#include <memory>
#include <string>

namespace gifmodule {

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using FileHandle = std::unique_ptr<std::FILE, FileCloser>;

struct GifCloser {
    void operator()(GifFileType* gif) const
    {
        int error = 0;
        DGifCloseFile(gif, &error);
    }
};
using GifHandle = std::unique_ptr<GifFileType, GifCloser>;

// giflib's text for `error`, as a line that follows "cannot be read as a GIF
// picture: " (lower-case start, no full stop).
std::string GifReason(int error);

class GifSource {
public:
    // Opens `path` and reads the screen descriptor and the global colour map;
    // empty, with the reason, when it cannot.
    static std::unique_ptr<GifSource> Open(const char* path, std::string& reason);

    GifFileType* Gif() const { return gif_.get(); }

private:
    GifSource() = default;

    // Declared first, so that giflib's handle is closed before the file it reads.
    FileHandle file_;
    GifHandle gif_;
};

} // namespace gifmodule
