/*
 * Copies a bitmap's pixels into opaque RGBA: GDI's GetDIBits fills top-down 32-bit rows, then blue
 * and red are swapped and alpha is set to 255.
 */
#include "convert/bitmap_pixels.h"

#include "platform/dib_layout.h"
#include "platform/gdi.h"
#include "platform/gdi_scope.h"

#include <utility>

namespace convert {

platform::Expected<picture::RgbaImage> OpaquePixelsOf(picture::TRasterBitmap& bitmap)
{
    const platform::HBITMAP handle = bitmap.GetHandle();
    if (!handle) {
        return platform::Failure{"the picture cannot be drawn"};
    }
    picture::RgbaImage image;
    image.width = bitmap.Width();
    image.height = bitmap.Height();
    image.pixels.resize(static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 4);
    platform::BITMAPINFO info{};
    // A negative height asks for top-down rows, matching RgbaImage's order.
    info.bmiHeader = platform::DibHeader(image.width, -image.height, 32); // top row first
    const platform::ScreenDc screen;
    // Fails unless every row was copied.
    if (platform::GetDIBits(screen, handle, 0, static_cast<unsigned>(image.height), image.pixels.data(), &info,
                            platform::DIB_RGB_COLORS) != image.height) {
        return platform::Failure{"cannot take the picture's pixels"};
    }
    // Blue, green, red, unused into red, green, blue, opaque.
    for (std::size_t i = 0; i < image.pixels.size(); i += 4) {
        std::swap(image.pixels[i], image.pixels[i + 2]);
        // The fourth byte is unused in GDI's 32-bit format, so each pixel is made opaque.
        image.pixels[i + 3] = 255;
    }
    return image;
}

} // namespace convert
