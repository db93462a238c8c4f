#include "convert/make_entries.h"

#include "convert/author_view.h"
#include "convert/bitmap_pixels.h"
#include "convert/jpeg_entries.h"
#include "convert/jpeg_whole.h"
#include "convert/module_entries.h"
#include "convert/near_white.h"
#include "convert/png_entries.h"
#include "convert/svg_entries.h"
#include "convert/trim.h"
#include "convert/trimmed_entries.h"
#include "icon/icon_maker.h"
#include "icon/preview_painter.h"
#include "modules/picture_modules.h"
#include "picture/content_format.h"
#include "picture/rgba/bmp_reader.h"
#include "picture/rgba/ico_reader.h"
#include "picture/picture_formats.h"
#include "picture/picture_loader.h"
#include "picture/rgba/png_reader.h"
#include "picture/white_key.h"
#include "platform/diagnostic.h"
#include "platform/gdi.h"
#include "svg/svg_document.h"

#include <memory>
#include <optional>
#include <utility>

namespace convert {

namespace {

using convert::Filter;
using convert::IconOptions;
using picture::PictureReader;
using picture::RgbaImage;

std::string CannotRead(PictureReader reader, const std::string& detail)
{
    const std::string format(picture::ReaderName(reader));
    const char* const article = format == "ICO" || format == "SVG" ? "an " : "a ";
    return platform::Explained(std::string("cannot be read as ") + article + format + " picture", detail);
}

// Why the window's loader gave nothing to draw, as the converter has always said it.
std::string NotShownReason(PictureReader reader, const picture::TPictureLoad& load)
{
    if (!load.Bitmap || load.Bitmap->IsEmpty()) {
        return CannotRead(reader, load.Diagnostic);
    }
    return platform::Explained("the picture cannot be drawn", load.Bitmap->Diagnostic());
}

// The extension no reader of the converter takes, and those it does take.
std::string UnsupportedFormat(const std::string& extension)
{
    return "unsupported format: " + picture::NoReaderFor(extension) +
           " (supported: " + picture::ExtensionList(picture::PictureProgram::Converter, " ") + ")";
}

// The window's icon of the preview painted at size x size, near-white keyed as
// white within `whiteTolerance`; 0 when it cannot be made.
platform::UniqueIcon WindowIconAtSize(picture::TRasterBitmap& picture, int size, int whiteTolerance)
{
    const std::unique_ptr<picture::TRasterBitmap> capture = picture::TRasterBitmap::CreateDeviceBitmap(size, size);
    platform::TCanvas* const canvas = capture ? capture->GetCanvas() : nullptr;
    if (canvas == nullptr) {
        return {};
    }
    icon::PaintPreview(canvas->Handle(), platform::RECT{0, 0, size, size}, picture, picture::kWhiteKey);
    convert::WhitenNearWhite(*capture, whiteTolerance);
    return icon::MakeIconFromBitmap(*capture, picture::kWhiteKey);
}

// A picture the window's loader read, made either way.
MadeEntries FromWindowPicture(picture::TRasterBitmap& bitmap, std::span<const int> sizes, bool onWhite,
                              const IconOptions& options)
{
    if (options.trim) {
        return convert::TrimmedWindowEntries(bitmap, sizes, onWhite, options);
    }
    if (onWhite && convert::FilterFor(options, onWhite) == Filter::Nearest) {
        return WindowIconsOfEachSize(sizes, options.storage, [&](std::size_t index) {
            return WindowIconAtSize(bitmap, sizes[index], options.whiteTolerance);
        });
    }
    const platform::Expected<RgbaImage> pixels = convert::OpaquePixelsOf(bitmap);
    if (!pixels) {
        return platform::Failure{platform::Explained("the picture cannot be drawn", pixels.Diagnostic())};
    }
    return convert::EntriesOfPicture(*pixels, sizes, onWhite, options);
}

// The icon's own images: for each size the one best suited to it, trimmed by
// its own borders when asked.
MadeEntries FromIconImages(const std::vector<picture::StoredIconImage>& images, std::span<const int> sizes,
                           bool onWhite, const IconOptions& options)
{
    return EntriesOfEachSize(sizes, [&](std::size_t i) -> platform::Expected<IconEntry> {
        const picture::StoredIconImage* const stored = picture::BestImageFor(images, sizes[i]);
        if (stored == nullptr) {
            return platform::Failure{};
        }
        const RgbaImage* best = &stored->image;
        RgbaImage trimmed;
        if (options.trim) {
            trimmed = convert::Trimmed(*best);
            best = &trimmed;
        }
        return convert::StoreImage(convert::IconPixels(*best, sizes[i], onWhite, convert::FilterFor(options, onWhite),
                                                       convert::LightFor(options), options.whiteTolerance),
                                   options.storage);
    });
}

// The whole picture through the window's loader.
MadeEntries FromLoader(const std::string& path, PictureReader reader, std::span<const int> sizes, bool onWhite,
                       const IconOptions& options, PictureNotes& notes)
{
    picture::TPictureLoad load = picture::LoadPicture(path, reader);
    if (!load.Shown()) {
        return platform::Failure{NotShownReason(reader, load)};
    }
    notes.cutShort = load.CutShort;
    return FromWindowPicture(*load.Bitmap, sizes, onWhite, options);
}

// A JPEG streamed from its decoder; in its own way, where that does not
// serve, read whole by the converter's own decoding (its profile and turn
// applied); through the window's loader (which gives the reason it cannot be
// read, or the rows a broken one still yields) when those fail.
MadeEntries FromJpeg(const std::string& path, std::span<const int> sizes, const IconOptions& options,
                     PictureNotes& notes)
{
    // Trimming needs the picture whole.
    if (!options.trim) {
        if (std::optional<MadeEntries> streamed = StreamedJpegEntries(path, sizes, options, notes)) {
            return std::move(*streamed);
        }
    }
    const bool onWhite = options.background != convert::Background::None;
    // On white the window's loader gives the pixels the window shows.
    if (!onWhite) {
        std::optional<RgbaImage> whole =
            convert::WholeJpegAsAuthorSaw(path, convert::ManagesColour(options, onWhite), notes);
        if (whole && options.trim) {
            return convert::TrimmedEntries(std::move(*whole), sizes, onWhite, options);
        }
        if (whole) {
            return convert::EntriesOfPicture(*whole, sizes, onWhite, options);
        }
    }
    return FromLoader(path, PictureReader::Jpeg, sizes, onWhite, options, notes);
}

// An SVG document, parsed once and drawn at each size. The window shows none:
// its default way is its own transparency.
MadeEntries FromSvg(const std::string& path, std::span<const int> sizes, const IconOptions& options)
{
    const platform::Expected<svg::SvgDocument> document = svg::SvgDocument::Read(path);
    if (!document) {
        return platform::Failure{CannotRead(PictureReader::Svg, document.Diagnostic())};
    }
    return convert::SvgEntries(*document, sizes, options.background == convert::Background::White, options);
}

// A picture one of the modules decodes. The window shows none of these
// formats: its default way is its own transparency.
MadeEntries FromModule(const std::string& path, PictureReader reader, std::span<const int> sizes,
                       const IconOptions& options, PictureNotes& notes)
{
    platform::Expected<modules::ModulePicture> picture = modules::ModulePicture::Open(path, reader);
    if (!picture) {
        return platform::Failure{CannotRead(reader, picture.Diagnostic())};
    }
    const bool onWhite = options.background == convert::Background::White;
    return convert::ModulePictureEntries(*picture, sizes, onWhite, options, notes,
                                         [reader](const std::string& why) { return CannotRead(reader, why); });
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

// An icon or cursor given as the picture: its own images, keeping their own
// transparency unless on white. On white, an icon is the window's picture of
// it (the one image the window picks, byte for byte as the window makes it);
// the window reads no cursors, so a cursor's own images go on white. The
// window's loader reads an icon only when its own images are not made from
// it, or cannot be read, so each file is read once where it can be.
MadeEntries FromIcon(const std::string& path, const picture::PictureFormat& format, std::span<const int> sizes,
                     const IconOptions& options, PictureNotes& notes)
{
    const bool onWhite = options.background == convert::Background::White;
    picture::TPictureLoad load;
    if (onWhite && format.readByWindowLoader) {
        load = picture::LoadPicture(path, format.reader);
        if (load.Shown()) {
            notes.cutShort = load.CutShort;
            return FromWindowPicture(*load.Bitmap, sizes, onWhite, options);
        }
    }
    const platform::Expected<std::vector<picture::StoredIconImage>> images = picture::ReadStoredIconImagesFile(path);
    if (images) {
        return FromIconImages(*images, sizes, onWhite, options);
    }
    if (!onWhite && format.readByWindowLoader) {
        load = picture::LoadPicture(path, format.reader);
    }
    if (load.Shown()) {
        notes.cutShort = load.CutShort;
        return FromWindowPicture(*load.Bitmap, sizes, onWhite, options); // the window's one image, opaque
    }
    return platform::Failure{CannotRead(format.reader, images.Diagnostic())};
}

// A PNG: its rows streamed into one scaler per size where they can be (no
// bitmap of the whole picture), else read whole.
MadeEntries FromPng(const std::string& path, std::span<const int> sizes, bool onWhite, const IconOptions& options,
                    PictureNotes& notes)
{
    const platform::Expected<std::vector<RgbaImage>> images = convert::PngIconImages(path, sizes, onWhite, options, notes);
    if (!images) {
        return platform::Failure{CannotRead(PictureReader::Png, images.Diagnostic())};
    }
    return EntriesOfEachSize(sizes, [&](std::size_t i) { return convert::StoreImage((*images)[i], options.storage); });
}

// The entries of the picture at `path`, read by the reader its first bytes
// (or, when they say nothing, its name) give; `notes` says what it lacked
// when its data ended early, or why its colour profile was not used.
MadeEntries MakeEntries(const std::string& path, std::span<const int> sizes, const IconOptions& options,
                        PictureNotes& notes)
{
    const picture::PictureFormat* const format = picture::FormatOfFile(path, picture::PictureProgram::Converter);
    if (format == nullptr) {
        return platform::Failure{UnsupportedFormat(picture::PictureExtension(path))};
    }
    switch (format->reader) {
    case PictureReader::Jpeg: return FromJpeg(path, sizes, options, notes);
    case PictureReader::Svg: return FromSvg(path, sizes, options);
    case PictureReader::Ico: return FromIcon(path, *format, sizes, options, notes);
    default: break;
    }
    if (modules::ReadByModule(format->reader)) {
        return FromModule(path, format->reader, sizes, options, notes);
    }

    const bool windowReads = picture::WindowLoaderReads(format->reader);
    picture::TPictureLoad load;
    if (windowReads) {
        load = picture::LoadPicture(path, format->reader);
    }
    const bool shown = load.Shown();
    const convert::Background background = options.background;
    const bool onWhite =
        background == convert::Background::White || (background == convert::Background::Default && shown);
    if (shown) {
        notes.cutShort = load.CutShort;
        return FromWindowPicture(*load.Bitmap, sizes, onWhite, options);
    }
    if (format->reader == PictureReader::Png && !options.trim) {
        return FromPng(path, sizes, onWhite, options, notes);
    }
    platform::Expected<RgbaImage> own = ReadOwn(path, format->reader);
    if (!own) {
        // A format only the window's loader reads keeps the loader's reason.
        return platform::Failure{windowReads && format->reader == PictureReader::Pcx
                                     ? NotShownReason(format->reader, load)
                                     : CannotRead(format->reader, own.Diagnostic())};
    }
    notes.cutShort = own->cutShort;
    RgbaImage seen = convert::AsAuthorSaw(std::move(*own), convert::ManagesColour(options, onWhite), notes);
    if (options.trim) {
        return convert::TrimmedEntries(std::move(seen), sizes, onWhite, options);
    }
    return convert::EntriesOfPicture(seen, sizes, onWhite, options);
}

} // namespace

platform::Expected<PictureIcon> MakePictureIcon(const std::string& path, std::span<const int> sizes,
                                                const IconOptions& options)
{
    PictureNotes notes;
    MadeEntries entries = MakeEntries(path, sizes, options, notes);
    if (!entries) {
        return platform::Failure{entries.Diagnostic()};
    }
    return PictureIcon{std::move(*entries), std::move(notes)};
}

MadeEntries MakeIconEntries(const std::string& path, std::span<const int> sizes, const IconOptions& options)
{
    PictureNotes notes;
    return MakeEntries(path, sizes, options, notes);
}

} // namespace convert
