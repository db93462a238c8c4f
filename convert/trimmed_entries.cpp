#include "convert/trimmed_entries.h"

#include "convert/bitmap_pixels.h"
#include "convert/trim.h"
#include "icon/icon_maker.h"
#include "picture/white_key.h"
#include "platform/diagnostic.h"
#include "platform/dib_layout.h"
#include "platform/gdi.h"

#include <memory>
#include <utility>

namespace convert {

namespace {

using picture::RgbaImage;

// The icon the window's icon maker makes of an image made on white: its keyed
// pixels painted white again, the others opaque in their colour, into a
// capture as the preview paints one. The maker keys exactly the same pixels,
// and the icon is stored byte for byte as the window stores its own.
platform::UniqueIcon WindowIconOf(const RgbaImage& keyed)
{
    const std::unique_ptr<picture::TRasterBitmap> capture =
        picture::TRasterBitmap::CreateDeviceBitmap(keyed.width, keyed.height);
    platform::TCanvas* const canvas = capture ? capture->GetCanvas() : nullptr;
    if (canvas == nullptr) {
        return {};
    }
    std::vector<std::uint8_t> bgr(keyed.pixels.size());
    for (std::size_t i = 0; i < bgr.size(); i += 4) {
        const bool transparent = keyed.pixels[i + 3] == 0;
        bgr[i] = transparent ? 255 : keyed.pixels[i + 2];
        bgr[i + 1] = transparent ? 255 : keyed.pixels[i + 1];
        bgr[i + 2] = transparent ? 255 : keyed.pixels[i];
    }
    platform::BITMAPINFO info{};
    info.bmiHeader = platform::DibHeader(keyed.width, -keyed.height, 32); // top row first
    if (platform::StretchDIBits(canvas->Handle(), 0, 0, keyed.width, keyed.height, 0, 0, keyed.width, keyed.height,
                                bgr.data(), &info, platform::DIB_RGB_COLORS, platform::SRCCOPY) != keyed.height) {
        return {};
    }
    return icon::MakeIconFromBitmap(*capture, picture::kWhiteKey);
}

} // namespace

MadeEntries TrimmedEntries(RgbaImage picture, std::span<const int> sizes, bool onWhite, const IconOptions& options)
{
    Trim(picture);
    return EntriesOfPicture(picture, sizes, onWhite, options);
}

MadeEntries TrimmedWindowEntries(picture::TRasterBitmap& bitmap, std::span<const int> sizes, bool onWhite,
                                 const IconOptions& options)
{
    platform::Expected<RgbaImage> pixels = OpaquePixelsOf(bitmap);
    if (!pixels) {
        return platform::Failure{platform::Explained("the picture cannot be drawn", pixels.Diagnostic())};
    }
    Trim(*pixels);
    if (!onWhite || FilterFor(options, onWhite) != Filter::Nearest) {
        return EntriesOfPicture(*pixels, sizes, onWhite, options);
    }
    // The window's way proper: its fitting, sampling and keying, and its icons.
    return WindowIconsOfEachSize(sizes, options.storage, [&](std::size_t i) {
        return WindowIconOf(IconPixels(*pixels, sizes[i], true, Filter::Nearest, LightFor(options),
                                       options.whiteTolerance));
    });
}

} // namespace convert
