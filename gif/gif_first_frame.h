#pragma once
// The picture of a GIF: its logical screen, grown where the first frame
// reaches beyond it (as Pillow grows it), transparent except for the first
// frame at its offset. Only the records up to the first frame are read; the
// frames after it never are.

#include "gif/gif_handle.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

namespace gifmodule {

// One colour of the frame's palette, as the picture's bytes hold it.
struct Rgba {
    std::uint8_t red;
    std::uint8_t green;
    std::uint8_t blue;
    std::uint8_t alpha;
};
using Palette = std::array<Rgba, 256>;

// The palette of a frame: entries of `map` (the frame's own map, else the
// global one) and, past its end or without any map, the gray of the index
// itself, as Pillow shows them; the transparent index, when there is one,
// fully transparent black.
Palette FramePalette(const ColorMapObject* map, int transparentIndex);

// The frame's row at each position in which its rows arrive: in order, or in
// the four passes of an interlaced frame.
int RowArriving(int position, int height, bool interlaced);

enum class Decoded { Whole, CutShort, Failed };

class GifFirstFrame {
public:
    // Opens `path` and reads as far as the first frame's descriptor and
    // colour map; empty, with the reason, when there is no such frame or the
    // picture would have more than 2^27 pixels.
    static std::unique_ptr<GifFirstFrame> Open(const char* path, std::string& reason);

    int Width() const { return width_; }
    int Height() const { return height_; }

    // Decodes the frame into `rgba` (Width() x Height() pixels, zeros where
    // the frame does not reach). `note` says what is missing when the data
    // ends early, or why it failed. Once only: the frame's data is read as it
    // is decoded.
    Decoded Decode(std::uint8_t* rgba, std::string& note);

private:
    explicit GifFirstFrame(std::unique_ptr<GifSource> source) : source_(std::move(source)) {}
    bool ReadToFrame(std::string& reason);

    std::unique_ptr<GifSource> source_;
    int transparentIndex_ = -1; // NO_TRANSPARENT_COLOR, or the index the graphic control gives
    int width_ = 0;
    int height_ = 0;
    bool decoded_ = false;
};

} // namespace gifmodule
