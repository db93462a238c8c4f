// The GIF module, qvtarvel-gif.so: the first frame of a GIF through giflib,
// behind the converter's picture module functions.

#include "gif/gif_first_frame.h"
#include "modules/module_text.h"
#include "modules/picture_module_entry.h"

#include <new>

// Holds the decoder that Open creates and Decode later uses.
struct QvPicture {
    std::unique_ptr<gifmodule::GifFirstFrame> frame;
};

namespace {

// Writes width and height only when the frame opens, and turns a memory failure into a reason
// instead of an exception leaving the module.
QvPicture* Open(const char* path, int* width, int* height, QvText reason)
{
    try {
        std::string why;
        auto frame = gifmodule::GifFirstFrame::Open(path, why);
        if (!frame) {
            modules::Tell(reason, why);
            return nullptr;
        }
        *width = frame->Width();
        *height = frame->Height();
        return new QvPicture{std::move(frame)};
    } catch (const std::bad_alloc&) {
        modules::Tell(reason, "there is not enough memory to read it");
        return nullptr;
    }
}

int Decode(QvPicture* picture, int width, int height, unsigned char* rgba, QvText note)
{
    // GifFirstFrame writes exactly Width() x Height() pixels of its own, so a request for any
    // other size is refused before decoding.
    if (width != picture->frame->Width() || height != picture->frame->Height()) {
        modules::Tell(note, "it can be decoded at its own size only");
        return kQvFailed;
    }
    try {
        std::string said;
        // The default branch covers Decoded::Failed, which includes a second call.
        switch (picture->frame->Decode(rgba, said)) {
        case gifmodule::Decoded::Whole: return kQvWhole;
        case gifmodule::Decoded::CutShort: modules::Tell(note, said); return kQvCutShort;
        default: modules::Tell(note, said); return kQvFailed;
        }
    } catch (const std::bad_alloc&) {
        modules::Tell(note, "there is not enough memory to decode it");
        return kQvFailed;
    }
}

} // namespace

QV_PICTURE_MODULE(0, Open, Decode, nullptr)
