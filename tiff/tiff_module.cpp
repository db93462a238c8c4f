// The TIFF module: the first page of a TIFF file, read through libtiff's RGBA
// interface, which converts every photometric interpretation, bit depth,
// layout and compression the installed libtiff knows into 8-bit RGBA.

#include "modules/module_text.h"
#include "modules/picture_module_entry.h"
#include "tiff/grey_alpha.h"
#include "tiff/tiff_file.h"
#include "tiff/unpremultiply.h"

#include <tiffio.h>

#include <bit>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

struct QvPicture {
    // Declared first so that it outlives the handle, whose closing may still report.
    tiffmodule::Messages messages;
    tiffmodule::TiffHandle file;
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> iccProfile; // empty when the page has none
    int orientation = ORIENTATION_TOPLEFT;
};

namespace {

// libtiff's packed pixels are 0xAABBGGRR (TIFFGetR... read them so); written
// into the caller's buffer as they are, their bytes in memory are R, G, B, A
// only on a little-endian machine.
static_assert(std::endian::native == std::endian::little,
              "the packed ABGR raster is taken for bytes R, G, B, A: convert it on this machine");

// A message libtiff wrote into its own 1024-byte buffer, to follow "cannot be read as a TIFF picture: ".
std::string FromBuffer(const char* message)
{
    std::string text(message, strnlen(message, 1024));
    if (text.size() > 1 && std::isupper(static_cast<unsigned char>(text[0])) &&
        std::islower(static_cast<unsigned char>(text[1]))) {
        text[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
    }
    return text;
}

std::string Or(const std::string& first, const std::string& otherwise)
{
    return first.empty() ? otherwise : first;
}

// The first page's colour profile and orientation (1, top left, when its tag is absent or out of range).
void ReadFacts(QvPicture& picture)
{
    TIFF* const file = picture.file.get();
    // libtiff hands the profile as a count and a void*, which it keeps.
    std::uint32_t size = 0;
    void* profile = nullptr;
    if (TIFFGetField(file, TIFFTAG_ICCPROFILE, &size, &profile) && profile != nullptr && size > 0) {
        const auto* bytes = static_cast<const std::uint8_t*>(profile);
        picture.iccProfile.assign(bytes, bytes + size);
    }
    std::uint16_t orientation = ORIENTATION_TOPLEFT;
    if (TIFFGetField(file, TIFFTAG_ORIENTATION, &orientation) && orientation >= ORIENTATION_TOPLEFT &&
        orientation <= ORIENTATION_LEFTBOT) {
        picture.orientation = orientation;
    }
}

struct EndImage {
    void operator()(TIFFRGBAImage* image) const { TIFFRGBAImageEnd(image); }
};

QvPicture* Open(const char* path, int* width, int* height, QvText reason)
{
    try {
        auto picture = std::make_unique<QvPicture>();
        picture->file = tiffmodule::OpenTiff(path, picture->messages);
        if (!picture->file) {
            modules::Tell(reason, Or(picture->messages.FirstError(), "it is not a TIFF file"));
            return nullptr;
        }
        TIFF* const file = picture->file.get();
        std::uint32_t ownWidth = 0;
        std::uint32_t ownHeight = 0;
        if (!TIFFGetField(file, TIFFTAG_IMAGEWIDTH, &ownWidth) ||
            !TIFFGetField(file, TIFFTAG_IMAGELENGTH, &ownHeight) ||
            ownWidth == 0 || ownHeight == 0) {
            modules::Tell(reason, "its first page has no size");
            return nullptr;
        }
        if (const std::string tooMany = modules::TooManyPixels(ownWidth, ownHeight); !tooMany.empty()) {
            modules::Tell(reason, tooMany);
            return nullptr;
        }
        char message[1024] = "";
        if (!TIFFRGBAImageOK(file, message)) {
            modules::Tell(reason, Or(FromBuffer(message), Or(picture->messages.FirstError(),
                                                             "its pixels are of a kind libtiff cannot convert")));
            return nullptr;
        }
        ReadFacts(*picture);
        // Both fit: neither side exceeds 2^27.
        picture->width = static_cast<int>(ownWidth);
        picture->height = static_cast<int>(ownHeight);
        *width = picture->width;
        *height = picture->height;
        return picture.release();
    } catch (const std::bad_alloc&) {
        modules::Tell(reason, "there is not enough memory to read it");
        return nullptr;
    }
}

// Straight colour from what libtiff gave: it premultiplies unassociated alpha
// where it has built its table for that (UaToAa), and passes associated
// alpha's stored, premultiplied values through.
void Unpremultiply(unsigned char* rgba, std::size_t pixels)
{
    const tiffmodule::UnpremultiplyTable& straight = tiffmodule::UnpremultiplyTable::Get();
    for (std::size_t i = 0; i < pixels; ++i, rgba += 4) {
        const std::uint8_t alpha = rgba[3];
        if (alpha != 255) {
            for (int channel = 0; channel < 3; ++channel) {
                rgba[channel] = straight(rgba[channel], alpha);
            }
        }
    }
}

bool GivesPremultiplied(const TIFFRGBAImage& image)
{
    return image.alpha == EXTRASAMPLE_ASSOCALPHA || (image.alpha == EXTRASAMPLE_UNASSALPHA && image.UaToAa != nullptr);
}

int Decode(QvPicture* picture, int width, int height, unsigned char* rgba, QvText note)
{
    if (width != picture->width || height != picture->height) {
        modules::Tell(note, "it cannot be decoded at " + std::to_string(width) + " x " + std::to_string(height));
        return kQvFailed;
    }
    try {
        TIFFRGBAImage image{};
        char message[1024] = "";
        if (!TIFFRGBAImageBegin(&image, picture->file.get(), 1, message)) {
            modules::Tell(note,
                          Or(FromBuffer(message), Or(picture->messages.FirstError(), "its pixels cannot be converted")));
            return kQvFailed;
        }
        const std::unique_ptr<TIFFRGBAImage, EndImage> end(&image);
        // Rows as the file stores them: orientation is applied later, for every format alike.
        image.req_orientation = image.orientation;

        // libtiff writes the packed pixels straight into the caller's buffer
        // (bytes R, G, B, A here, see the static_assert above), rows top first
        // since nothing is flipped; only a buffer not aligned for 32-bit words
        // takes a copy.
        const auto pixels = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
        std::vector<std::uint32_t> aligned;
        std::uint32_t* raster = nullptr;
        if (reinterpret_cast<std::uintptr_t>(rgba) % alignof(std::uint32_t) == 0) {
            raster = reinterpret_cast<std::uint32_t*>(rgba);
        } else {
            aligned.resize(pixels);
            raster = aligned.data();
        }
        if (!TIFFRGBAImageGet(&image, raster, static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height))) {
            modules::Tell(note, Or(picture->messages.FirstError(), "its pixels cannot be decoded"));
            return kQvFailed;
        }
        if (!aligned.empty()) {
            std::memcpy(rgba, aligned.data(), pixels * 4);
        }
        if (tiffmodule::DropsAlpha(image) &&
            !tiffmodule::ReadSixteenBitAlpha(picture->file.get(), width, height, rgba)) {
            modules::Tell(note, Or(picture->messages.FirstError(), "its alpha cannot be read"));
            return kQvFailed;
        }
        if (GivesPremultiplied(image)) {
            Unpremultiply(rgba, pixels);
        }
        return kQvWhole;
    } catch (const std::bad_alloc&) {
        modules::Tell(note, "there is not enough memory to decode it");
        return kQvFailed;
    }
}

void Facts(QvPicture* picture, QvPictureFacts* facts)
{
    if (!picture->iccProfile.empty()) {
        facts->iccProfile = picture->iccProfile.data();
        facts->iccProfileSize = picture->iccProfile.size();
    }
    facts->orientation = picture->orientation;
}

} // namespace

QV_PICTURE_MODULE(0, Open, Decode, Facts)
