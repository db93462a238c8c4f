/*
 * Reads a GIF through giflib only as far as its first frame and decodes that frame into an RGBA
 * picture. Open checks the screen size. ReadToFrame then walks the records before the first image,
 * keeping the transparent index from graphic control extensions and growing the picture to hold
 * the frame, and it leaves giflib at the frame's pixel data. Decode must come after Open, and only
 * once: it reads rows as giflib delivers them, maps the indices through FramePalette and uses
 * RowArriving to put interlaced rows in place.
 */
#include "gif/gif_first_frame.h"

#include "modules/module_text.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace gifmodule {

namespace {

// Decode copies four bytes per palette entry straight into the picture, so Rgba must have no
// padding.
static_assert(sizeof(Rgba) == 4);

// These are the pass starts and steps of GIF interlacing. For a 10-row frame the passes deliver
// rows 0 and 8, then 4, then 2 and 6, then 1, 3, 5, 7 and 9.
constexpr int kPassStart[] = {0, 4, 2, 1};
constexpr int kPassStep[] = {8, 8, 4, 2};

std::string SizeText(std::int64_t width, std::int64_t height)
{
    return std::to_string(width) + " x " + std::to_string(height);
}

// A non-empty text from modules::TooManyPixels means the size is refused, and that text becomes
// the reason.
bool TooLarge(std::int64_t width, std::int64_t height, std::string& reason)
{
    reason = modules::TooManyPixels(static_cast<std::uint64_t>(width), static_cast<std::uint64_t>(height));
    return !reason.empty();
}

// What giflib's error means while the records before the first frame are read.
std::string ReasonBeforeFrame(int error)
{
    // giflib reports running out of input as a read failure, so that case is worded as the missing
    // picture.
    return error == D_GIF_ERR_READ_FAILED ? "it ends before its first picture" : GifReason(error);
}

} // namespace

Palette FramePalette(const ColorMapObject* map, int transparentIndex)
{
    // Indices past the map's entries keep the gray i, i, i.
    Palette palette{};
    for (std::size_t i = 0; i < palette.size(); ++i) {
        const auto gray = static_cast<std::uint8_t>(i);
        palette[i] = {gray, gray, gray, 255};
    }
    if (map != nullptr && map->Colors != nullptr) {
        // ColorCount is clamped, so a negative count reads no entries and a count above 256 cannot
        // run past the palette.
        const auto count = static_cast<std::size_t>(std::clamp(map->ColorCount, 0, 256));
        for (std::size_t i = 0; i < count; ++i) {
            const GifColorType& colour = map->Colors[i];
            palette[i] = {colour.Red, colour.Green, colour.Blue, 255};
        }
    }
    // -1, or any other index outside 0..255, leaves every entry opaque.
    if (transparentIndex >= 0 && transparentIndex < 256) {
        palette[static_cast<std::size_t>(transparentIndex)] = {0, 0, 0, 0};
    }
    return palette;
}

int RowArriving(int position, int height, bool interlaced)
{
    if (!interlaced) {
        return position;
    }
    for (int pass = 0; pass < 4; ++pass) {
        const int start = kPassStart[pass];
        const int step = kPassStep[pass];
        // The rows in this pass are ceil((height - start) / step), or zero when the frame is
        // shorter than start. Example: with height 10, position 3 skips pass 0 (2 rows) and pass 1
        // (1 row) and lands at position 0 of pass 2, which is row 2.
        const int rows = height > start ? (height - start + step - 1) / step : 0;
        if (position < rows) {
            return start + position * step;
        }
        position -= rows;
    }
    return -1; // past the frame's last row
}

std::unique_ptr<GifFirstFrame> GifFirstFrame::Open(const char* path, std::string& reason)
{
    std::unique_ptr<GifSource> source = GifSource::Open(path, reason);
    if (!source) {
        return nullptr;
    }
    const GifFileType* const gif = source->Gif();
    // A screen too large is refused before any more of the file is read.
    if (TooLarge(gif->SWidth, gif->SHeight, reason)) {
        return nullptr;
    }
    // Built with new because the constructor is private to the class.
    std::unique_ptr<GifFirstFrame> frame(new GifFirstFrame(std::move(source)));
    if (!frame->ReadToFrame(reason)) {
        return nullptr;
    }
    return frame;
}

bool GifFirstFrame::ReadToFrame(std::string& reason)
{
    GifFileType* const gif = source_->Gif();
    // Each turn reads one record; only extensions are consumed and skipped, so the loop ends at
    // the first image descriptor or at an error.
    for (;;) {
        GifRecordType type = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(gif, &type) == GIF_ERROR) {
            reason = ReasonBeforeFrame(gif->Error);
            return false;
        }
        if (type == TERMINATE_RECORD_TYPE) {
            reason = "it ends without a picture";
            return false;
        }
        if (type == IMAGE_DESC_RECORD_TYPE) {
            break;
        }
        // Any record other than an extension, an image or the end is one giflib cannot place.
        if (type != EXTENSION_RECORD_TYPE) {
            reason = GifReason(D_GIF_ERR_WRONG_RECORD);
            return false;
        }
        int code = 0;
        GifByteType* block = nullptr;
        if (DGifGetExtension(gif, &code, &block) == GIF_ERROR) {
            reason = ReasonBeforeFrame(gif->Error);
            return false;
        }
        // The last graphic control before the frame that names a transparent
        // index gives it (block[0] is the sub-block's length), as in Pillow.
        if (code == GRAPHICS_EXT_FUNC_CODE && block != nullptr && block[0] >= 4 && (block[1] & 0x01) != 0) {
            transparentIndex_ = block[4];
        }
        // The remaining sub-blocks are read until block becomes null, so the next record type is
        // read from the right place.
        while (block != nullptr) {
            if (DGifGetExtensionNext(gif, &block) == GIF_ERROR) {
                reason = ReasonBeforeFrame(gif->Error);
                return false;
            }
        }
    }
    // Reads the frame's position, size, interlace flag and local colour map into gif->Image,
    // leaving the input at the frame's compressed rows.
    if (DGifGetImageDesc(gif) == GIF_ERROR) {
        reason = ReasonBeforeFrame(gif->Error);
        return false;
    }
    // The screen grows to hold a frame reaching beyond it, as Pillow grows
    // it: a 0 x 0 screen becomes as large as the frame's far corner.
    const GifImageDesc& frame = gif->Image;
    // Summed in 64 bits; a 10 x 10 screen with a frame 5 wide at left 8 gives a picture 13 wide.
    const std::int64_t width = std::max<std::int64_t>(gif->SWidth, std::int64_t{frame.Left} + frame.Width);
    const std::int64_t height = std::max<std::int64_t>(gif->SHeight, std::int64_t{frame.Top} + frame.Height);
    if (width <= 0 || height <= 0) {
        reason = "it has no pixels: its screen and its first frame are " + SizeText(width, height);
        return false;
    }
    if (TooLarge(width, height, reason)) {
        return false;
    }
    width_ = static_cast<int>(width);
    height_ = static_cast<int>(height);
    return true;
}

Decoded GifFirstFrame::Decode(std::uint8_t* rgba, std::string& note)
{
    if (decoded_) {
        note = "its frame has been read already";
        return Decoded::Failed;
    }
    // Set before any data is read. The rows are consumed as they are decoded, so even a failed
    // attempt cannot be repeated.
    decoded_ = true;
    GifFileType* const gif = source_->Gif();
    const GifImageDesc& frame = gif->Image;
    if (frame.Width <= 0 || frame.Height <= 0) {
        return Decoded::Whole; // nothing to place: the screen stays transparent
    }
    // The frame's own colour map wins over the screen's global one.
    const Palette palette = FramePalette(frame.ColorMap != nullptr ? frame.ColorMap : gif->SColorMap,
                                         transparentIndex_);
    const auto frameWidth = static_cast<std::size_t>(frame.Width);
    const auto stride = static_cast<std::size_t>(width_) * 4;
    std::vector<GifPixelType> line(frameWidth);
    // position counts rows in arrival order; each DGifGetLine delivers the next row's indices.
    for (int position = 0; position < frame.Height; ++position) {
        if (DGifGetLine(gif, line.data(), frame.Width) == GIF_ERROR) {
            // The file ending, or the frame's data ending early (its end
            // code before its last pixel): the rows read so far are kept.
            if (gif->Error == D_GIF_ERR_READ_FAILED || gif->Error == D_GIF_ERR_EOF_TOO_SOON) {
                // For example, a 10-row frame that fails at position 7 gives "3 of 10 rows
                // missing".
                note = std::to_string(frame.Height - position) + " of " + std::to_string(frame.Height) +
                       " rows missing";
                return Decoded::CutShort;
            }
            note = GifReason(gif->Error);
            return Decoded::Failed;
        }
        const int row = RowArriving(position, frame.Height, frame.Interlace);
        // ReadToFrame grew the picture to Left + Width by Top + Height, so each row lands inside
        // rgba; pixels outside the frame are not touched here.
        std::uint8_t* out = rgba + static_cast<std::size_t>(frame.Top + row) * stride +
                            static_cast<std::size_t>(frame.Left) * 4;
        for (const GifPixelType index : line) {
            // Each index is one byte, so it always falls within the 256-entry palette.
            std::memcpy(out, &palette[index], 4);
            out += 4;
        }
    }
    return Decoded::Whole;
}

} // namespace gifmodule
