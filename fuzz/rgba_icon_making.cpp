/*
 * Checks what the converter makes of an RGBA picture. It scales the picture to 16 pixels with each
 * filter, on both backgrounds, stores each result as PNG and classic, and aborts on any broken
 * promise.
 */
#include "fuzz/rgba_icon_making.h"

#include "convert/icon_images.h"
#include "picture/rgba/png_reader.h"

#include <cstdlib>

namespace fuzz {

std::uint64_t PngDeclaredPixels(const std::uint8_t* data, std::size_t size, std::size_t at)
{
    // 24 bytes reach past the signature and the header chunk's length and type to its big-endian
    // width (offset 16) and height (offset 20).
    if (at + 24 > size || !picture::HasPngSignature({data + at, size - at})) {
        return 0;
    }
    const auto be32 = [&](std::size_t i) {
        return std::uint32_t{data[i]} << 24 | std::uint32_t{data[i + 1]} << 16 | std::uint32_t{data[i + 2]} << 8 |
               data[i + 3];
    };
    // Both 32-bit factors are multiplied in 64 bits, which holds any product without wrapping.
    return std::uint64_t{be32(at + 16)} * be32(at + 20);
}

void MakeIconImages(const picture::RgbaImage& picture)
{
    // The buffer must be exactly width × height × 4 bytes before scaling; for 5 by 3 that is 60.
    if (picture.IsEmpty() ||
        picture.pixels.size() != static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.height) * 4) {
        std::abort();
    }
    // Four filters on two backgrounds give eight 16 by 16 images, and each one is stored twice.
    for (const convert::Filter filter :
         {convert::Filter::Nearest, convert::Filter::Area, convert::Filter::Lanczos, convert::Filter::Mitchell}) {
        for (const bool onWhite : {false, true}) {
            const picture::RgbaImage image = convert::IconPixels(picture, 16, onWhite, filter);
            if (image.width != 16 || image.height != 16 || image.pixels.size() != 16 * 16 * 4) {
                std::abort();
            }
            const auto png = convert::StoreImage(image, convert::Storage::Png);
            const auto classic = convert::StoreImage(image, convert::Storage::Bmp);
            if (!png || !classic) {
                std::abort();
            }
            // The PNG image reads back to the same pixels.
            const auto back = picture::ReadPng(png->data);
            if (!back || back->pixels != image.pixels) {
                std::abort();
            }
        }
    }
}

void CheckReadAndMake(const platform::Expected<picture::RgbaImage>& read)
{
    // A refusal is acceptable only when it carries a reason; an empty diagnostic aborts.
    if (!read) {
        if (read.Diagnostic().empty()) {
            std::abort();
        }
        return;
    }
    MakeIconImages(*read);
}

} // namespace fuzz
