#include "convert/make_entries.h"

#include "convert/bitmap_pixels.h"
#include "convert/jpeg_area.h"
#include "icon/icon_maker.h"
#include "convert/jpeg_preview.h"
#include "icon/preview_painter.h"
#include "picture/rgba/bmp_reader.h"
#include "picture/rgba/ico_reader.h"
#include "picture/picture_formats.h"
#include "picture/picture_loader.h"
#include "picture/rgba/png_reader.h"
#include "picture/white_key.h"
#include "platform/diagnostic.h"
#include "platform/gdi.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <utility>

namespace convert {

namespace {

using convert::Filter;
using convert::IconOptions;
using picture::PictureReader;
using picture::RgbaImage;

MadeEntries Failed(std::string reason)
{
    MadeEntries made;
    made.diagnostic = std::move(reason);
    return made;
}

std::string CannotRead(PictureReader reader, const std::string& detail)
{
    const std::string format(picture::ReaderName(reader));
    const char* const article = format == "ICO" ? "an " : "a ";
    return platform::Explained(std::string("cannot be read as ") + article + format + " picture", detail);
}

std::string CannotMake(int size)
{
    return "cannot make an icon of " + std::to_string(size) + " x " + std::to_string(size) + " pixels";
}

// Why the window's loader gave nothing to draw, as the converter has always said it.
std::string NotShownReason(PictureReader reader, const picture::TPictureLoad& load)
{
    if (!load.Bitmap || load.Bitmap->IsEmpty()) {
        return CannotRead(reader, load.Diagnostic);
    }
    return platform::Explained("the picture cannot be drawn", load.Bitmap->Diagnostic());
}

// Adds one stored image, or says why it could not be made.
bool Add(MadeEntries& made, platform::Expected<convert::IconEntry> entry, int size)
{
    if (!entry) {
        made.diagnostic = platform::Explained(CannotMake(size), entry.Diagnostic());
        return false;
    }
    made.entries.push_back(std::move(*entry));
    return true;
}

// The window's icon of the preview painted at size x size; 0 when it cannot be made.
platform::UniqueIcon WindowIconAtSize(picture::TRasterBitmap& picture, int size)
{
    const std::unique_ptr<picture::TRasterBitmap> capture = picture::TRasterBitmap::CreateDeviceBitmap(size, size);
    platform::TCanvas* const canvas = capture ? capture->GetCanvas() : nullptr;
    if (canvas == nullptr) {
        return {};
    }
    icon::PaintPreview(canvas->Handle(), platform::RECT{0, 0, size, size}, picture, picture::kWhiteKey);
    return icon::MakeIconFromBitmap(*capture, picture::kWhiteKey);
}

// Each size's icon made the window's way by `makeIcon` (given the size's index), and stored.
MadeEntries StoreWindowIcons(std::span<const int> sizes, const IconOptions& options,
                             const std::function<platform::UniqueIcon(std::size_t)>& makeIcon)
{
    MadeEntries made;
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        platform::UniqueIcon handle = makeIcon(i);
        if (!handle) {
            return Failed(CannotMake(sizes[i]));
        }
        if (!Add(made, convert::StoreWindowIcon(std::move(handle), sizes[i], options.storage), sizes[i])) {
            return made;
        }
    }
    return made;
}

// Every size made from one whole picture in RGBA.
MadeEntries FromPixels(const RgbaImage& picture, std::span<const int> sizes, bool onWhite, const IconOptions& options)
{
    MadeEntries made;
    for (const int size : sizes) {
        if (!Add(made, convert::StoreImage(convert::IconPixels(picture, size, onWhite, options.filter), options.storage),
                 size)) {
            return made;
        }
    }
    return made;
}

// A picture the window's loader read, made either way.
MadeEntries FromWindowPicture(picture::TRasterBitmap& bitmap, std::span<const int> sizes, bool onWhite,
                              const IconOptions& options)
{
    if (onWhite && options.filter == Filter::Nearest) {
        return StoreWindowIcons(sizes, options,
                                [&](std::size_t index) { return WindowIconAtSize(bitmap, sizes[index]); });
    }
    const platform::Expected<RgbaImage> pixels = convert::OpaquePixelsOf(bitmap);
    if (!pixels) {
        return Failed(platform::Explained("the picture cannot be drawn", pixels.Diagnostic()));
    }
    return FromPixels(*pixels, sizes, onWhite, options);
}

// The icon's own images: for each size the one best suited to it.
MadeEntries FromIconImages(const std::vector<RgbaImage>& images, std::span<const int> sizes, bool onWhite,
                           const IconOptions& options)
{
    MadeEntries made;
    for (const int size : sizes) {
        const RgbaImage* const best = picture::BestImageFor(images, size);
        if (best == nullptr) {
            return Failed(CannotMake(size));
        }
        if (!Add(made,
                 convert::StoreImage(convert::IconPixels(*best, size, onWhite, options.filter), options.storage),
                 size)) {
            return made;
        }
    }
    return made;
}

// The whole picture through the window's loader (which also gives the reason a
// JPEG cannot be read, or the rows a broken one still yields).
MadeEntries FromLoader(const std::string& path, PictureReader reader, std::span<const int> sizes, bool onWhite,
                       const IconOptions& options)
{
    picture::TPictureLoad load = picture::LoadPicture(path);
    if (!load.Shown()) {
        return Failed(NotShownReason(reader, load));
    }
    return FromWindowPicture(*load.Bitmap, sizes, onWhite, options);
}

// JPEG: streamed from the decoder wherever the way allows it.
MadeEntries FromJpeg(const std::string& path, std::span<const int> sizes, const IconOptions& options)
{
    const bool onWhite = options.background != convert::Background::None;
    if (options.filter == Filter::Area) {
        const platform::Expected<convert::JpegHeader> header = convert::ReadJpegSize(path);
        std::vector<std::pair<std::int32_t, std::int32_t>> targets;
        std::vector<platform::RECT> places;
        for (const int size : sizes) {
            places.push_back(header ? convert::FittedRect(header->width, header->height, size) : platform::RECT{});
            targets.emplace_back(places.back().right - places.back().left, places.back().bottom - places.back().top);
        }
        const bool drawable = header && std::all_of(targets.begin(), targets.end(),
                                                    [](const auto& t) { return t.first > 0 && t.second > 0; });
        if (drawable) {
            if (platform::Expected<std::vector<RgbaImage>> scaled = convert::ScaleJpegArea(path, targets)) {
                MadeEntries made;
                for (std::size_t i = 0; i < sizes.size(); ++i) {
                    const RgbaImage image = convert::FinishIconPixels((*scaled)[i], places[i], sizes[i], onWhite);
                    if (!Add(made, convert::StoreImage(image, options.storage), sizes[i])) {
                        return made;
                    }
                }
                return made;
            }
        }
        return FromLoader(path, PictureReader::Jpeg, sizes, onWhite, options);
    }
    TJpegPreviews previews = PaintJpegPreviews(path, sizes, picture::kWhiteKey);
    if (!previews.painted) {
        return FromLoader(path, PictureReader::Jpeg, sizes, onWhite, options);
    }
    if (onWhite) {
        return StoreWindowIcons(sizes, options, [&](std::size_t index) {
            platform::UniqueIcon handle = icon::MakeIconFromBitmap(*previews.captures[index], picture::kWhiteKey);
            previews.captures[index].reset();
            return handle;
        });
    }
    // The picture's own transparency: a JPEG has none, so only the bands are transparent.
    const platform::Expected<convert::JpegHeader> header = convert::ReadJpegSize(path);
    if (!header) {
        return FromLoader(path, PictureReader::Jpeg, sizes, onWhite, options);
    }
    MadeEntries made;
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        platform::Expected<RgbaImage> pixels = convert::OpaquePixelsOf(*previews.captures[i]);
        previews.captures[i].reset();
        if (!pixels) {
            return Failed(platform::Explained(CannotMake(sizes[i]), pixels.Diagnostic()));
        }
        const platform::RECT r = convert::FittedRect(header->width, header->height, sizes[i]);
        for (std::int32_t y = 0; y < pixels->height; ++y) {
            for (std::int32_t x = 0; x < pixels->width; ++x) {
                if (x < r.left || x >= r.right || y < r.top || y >= r.bottom) {
                    std::fill_n(pixels->Pixel(x, y), 4, 0);
                }
            }
        }
        if (!Add(made, convert::StoreImage(*pixels, options.storage), sizes[i])) {
            return made;
        }
    }
    return made;
}

// The converter's own reader of `reader`; a failure when it has none.
platform::Expected<RgbaImage> ReadOwn(const std::string& path, PictureReader reader)
{
    switch (reader) {
    case PictureReader::Png: return picture::ReadPngFile(path);
    case PictureReader::Bmp: return picture::ReadRgbaBmpFile(path);
    default: return platform::Failure{"no other reader takes it"};
    }
}

} // namespace

MadeEntries MakeIconEntries(const std::string& path, std::span<const int> sizes, const IconOptions& options)
{
    const std::string extension = picture::PictureExtension(path);
    const picture::PictureFormat* const format = picture::FindPictureFormat(extension, picture::PictureProgram::Converter);
    if (format == nullptr) {
        return Failed(std::string("unsupported format: ") +
                      (extension.empty() ? "no extension" : "no reader takes " + extension + " pictures") +
                      " (supported: " + picture::ExtensionList(picture::PictureProgram::Converter, " ") + ")");
    }
    if (format->reader == PictureReader::Jpeg) {
        return FromJpeg(path, sizes, options);
    }

    picture::TPictureLoad load;
    if (format->readByWindowLoader) {
        load = picture::LoadPicture(path);
    }
    const bool shown = load.Shown();
    const convert::Background background = options.background;
    const bool onWhite =
        background == convert::Background::White || (background == convert::Background::Default && shown);
    // The window's picture: always on white, and for every picture but an icon without a background too
    // (an icon's own images carry its transparency).
    if (shown && (onWhite || format->reader != PictureReader::Ico)) {
        return FromWindowPicture(*load.Bitmap, sizes, onWhite, options);
    }
    if (format->reader == PictureReader::Ico) {
        const platform::Expected<std::vector<RgbaImage>> images = picture::ReadIconImagesFile(path);
        if (!images && shown) {
            return FromWindowPicture(*load.Bitmap, sizes, onWhite, options); // the window's one image, opaque
        }
        if (!images) {
            return Failed(CannotRead(format->reader, images.Diagnostic()));
        }
        return FromIconImages(*images, sizes, onWhite, options);
    }
    const platform::Expected<RgbaImage> own = ReadOwn(path, format->reader);
    if (!own) {
        // A format only the window's loader reads keeps the loader's reason.
        return Failed(format->readByWindowLoader && format->reader == PictureReader::Pcx
                          ? NotShownReason(format->reader, load)
                          : CannotRead(format->reader, own.Diagnostic()));
    }
    return FromPixels(*own, sizes, onWhite, options);
}

} // namespace convert
