#include "icon/ico_writer.h"

#include "picture/ico_format.h"
#include "picture/raster_bitmap.h"
#include "platform/atomic_file.h"
#include "platform/dib_layout.h"
#include "platform/gdi.h"
#include "platform/gdi_scope.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

namespace icon {

using namespace platform;
using picture::ICONDIR;
using picture::ICONDIRENTRY;
using picture::TRasterBitmap;
using picture::TRasterFormat;

namespace {

constexpr std::uint32_t kInfoHeaderSize = sizeof(BITMAPINFOHEADER);

// How one image is written: its size, depth, colour count and byte counts.
struct ImageLayout {
    HBITMAP color; // none for a monochrome icon
    HBITMAP mask;
    std::int32_t width = 0;      // W, from the mask
    std::int32_t maskHeight = 0; // Hm, from the mask
    int depth = 0;               // d
    std::uint16_t colorCount = 0;
    std::uint16_t directoryBitCount = 0;
    std::uint32_t xorBytes = 0;
    std::uint32_t andBytes = 0;
    std::uint32_t imageBytes = 0;

    bool Monochrome() const { return !color; }
};

struct Depth {
    int bits;
    std::uint16_t colorCount;
    std::uint16_t directoryBitCount;
};

// The written depth and colour count, from the bits per pixel and planes of the
// colour image; no colour image (a monochrome icon) counts as two colours.
Depth DecideDepth(std::optional<BITMAP> color)
{
    if (!color)
        return {1, 2, 0};
    const int bits = color->bmBitsPixel, planes = color->bmPlanes;
    if (planes == 1 && bits >= 15)
        return {bits, 0, static_cast<std::uint16_t>(bits)};
    // 2^bits × planes, which at 16 bits or more is past every limit below.
    const std::int64_t colors = bits >= 16 ? std::numeric_limits<std::int64_t>::max()
                                           : (std::int64_t{1} << bits) * std::int64_t{planes};
    if (colors < 16)
        return {1, 2, 0};
    if (colors < 256)
        return {4, 16, 0};
    return {8, 256, 0};
}

// The byte counts of an image; false when they do not fit the 32-bit fields of the format.
bool ComputeSizes(ImageLayout& layout)
{
    const std::int64_t rowBytes = platform::RowSizeOf(layout.width, layout.depth);
    const std::int64_t maskRowBytes = platform::RowSizeOf(layout.width, 1);
    if (rowBytes < 0 || maskRowBytes < 0 || layout.maskHeight < 0)
        return false;
    const std::int64_t xorBytes = rowBytes * layout.maskHeight; // both below 2^31: no overflow
    const std::int64_t andBytes = maskRowBytes * layout.maskHeight;
    const std::int64_t imageBytes = kInfoHeaderSize + std::int64_t{layout.colorCount} * 4 + xorBytes + andBytes;
    if (imageBytes > std::numeric_limits<std::uint32_t>::max())
        return false;
    layout.xorBytes = static_cast<std::uint32_t>(xorBytes);
    layout.andBytes = static_cast<std::uint32_t>(andBytes);
    layout.imageBytes = static_cast<std::uint32_t>(imageBytes);
    return true;
}

BITMAPINFOHEADER InfoHeaderOf(const ImageLayout& layout)
{
    BITMAPINFOHEADER header{};
    header.biSize = kInfoHeaderSize;
    header.biWidth = layout.width;
    // The XOR image above the AND mask; a monochrome mask already holds both.
    header.biHeight = layout.Monochrome() ? layout.maskHeight : 2 * layout.maskHeight;
    header.biPlanes = 1;
    header.biBitCount = static_cast<std::uint16_t>(layout.depth);
    header.biCompression = BI_RGB;
    header.biSizeImage = layout.xorBytes + layout.andBytes + kInfoHeaderSize;
    return header;
}

ICONDIRENTRY DirectoryEntryOf(const ImageLayout& layout, std::uint32_t offset)
{
    ICONDIRENTRY entry{};
    entry.bWidth = static_cast<std::uint8_t>(layout.width & 0xFF);
    entry.bHeight = static_cast<std::uint8_t>(layout.maskHeight & 0xFF);
    entry.bColorCount = static_cast<std::uint8_t>(layout.colorCount & 0xFF);
    entry.bReserved = static_cast<std::uint8_t>(layout.colorCount >> 8);
    entry.wPlanes = 0;
    entry.wBitCount = layout.directoryBitCount;
    entry.dwBytesInRes = layout.imageBytes;
    entry.dwImageOffset = offset;
    return entry;
}

// Gives `scratch` a copy of `image` and converts it to `format`; false when no
// pixel block of at least `bytes` bytes came out of it.
bool LoadConverted(TRasterBitmap& scratch, HBITMAP image, unsigned copyFlags, TRasterFormat format,
                   std::uint32_t bytes)
{
    scratch.AdoptHandle(CopyImage(image, IMAGE_BITMAP, 0, 0, copyFlags));
    if (scratch.IsEmpty())
        return false;
    scratch.SetPixelFormat(format);
    return scratch.GetPixelFormat() == format && scratch.Header() != nullptr && scratch.Bits() != nullptr &&
           scratch.BitsSize() >= 0 && static_cast<std::uint32_t>(scratch.BitsSize()) >= bytes;
}

// The core writer. Every way out leaves a reason in `failure`.
class ImageWriter {
public:
    explicit ImageWriter(TStream& stream) : stream_(stream) {}

    IcoSaveResult Write(ImageList images, int highestIndex)
    {
        if (highestIndex < 0 || highestIndex % 2 == 0 || static_cast<std::size_t>(highestIndex) >= images.size())
            return Failure(std::string(kIncorrectParametersCount));
        const std::int64_t count = (std::int64_t{highestIndex} + 1) / 2;
        if (count > std::numeric_limits<std::uint16_t>::max())
            return Failure("an ICO file holds at most 65535 icons, not " + std::to_string(count));

        const ICONDIR head{0, picture::kIcoTypeIcon, static_cast<std::uint16_t>(count)};
        if (!Put(&head, sizeof head, "the icon directory"))
            return result_;

        std::vector<ImageLayout> layouts;
        if (!WriteDirectory(images, static_cast<int>(count), layouts))
            return result_;
        for (std::size_t i = 0; i < layouts.size(); ++i)
            if (!WriteImage(layouts[i], static_cast<int>(i)))
                return result_;
        result_.written = true;
        return result_;
    }

private:
    IcoSaveResult Failure(std::string reason)
    {
        result_.written = false;
        result_.diagnostic = std::move(reason);
        return result_;
    }

    bool Fail(std::string reason)
    {
        Failure(std::move(reason));
        return false;
    }

    bool Put(const void* data, std::uint32_t size, const std::string& what)
    {
        if (size == 0)
            return true;
        const std::int64_t written = stream_.Write(data, size);
        if (written == size)
            return true;
        return Fail("short write: the stream took " + std::to_string(std::max<std::int64_t>(written, 0)) + " of " +
                    std::to_string(size) + " bytes of " + what);
    }

    // The first pass: one directory entry per pair, up to the first pair with no images.
    bool WriteDirectory(ImageList images, int count, std::vector<ImageLayout>& layouts)
    {
        std::uint32_t offset = picture::kIcoDirSize + picture::kIcoDirEntrySize * static_cast<std::uint32_t>(count);
        for (int i = 0; i < count; ++i) {
            ImageLayout layout;
            layout.color = images[2 * static_cast<std::size_t>(i)];
            layout.mask = images[2 * static_cast<std::size_t>(i) + 1];
            if (!layout.color && !layout.mask)
                break;
            if (!layout.mask)
                return Fail(std::string(kMaskNotProvided));

            BITMAP mask{};
            if (!GetObject(layout.mask, &mask))
                return Fail("the mask image of icon " + std::to_string(i) + " is not a bitmap");
            layout.width = mask.bmWidth;
            layout.maskHeight = mask.bmHeight;

            std::optional<BITMAP> colorDepth;
            if (layout.color) {
                BITMAP color{};
                if (!GetObject(layout.color, &color))
                    return Fail("the colour image of icon " + std::to_string(i) + " is not a bitmap");
                if (color.bmWidth != layout.width || color.bmHeight != layout.maskHeight)
                    return Fail(std::string(kMaskSizeMismatch));
                // The depth the colour image has as a device-independent picture.
                first_->AdoptHandle(CopyImage(layout.color, IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
                BITMAP independent{};
                if (!first_->Handle() || !GetObject(first_->Handle(), &independent))
                    return Fail("cannot copy the colour image of icon " + std::to_string(i));
                colorDepth = independent;
            }
            const Depth depth = DecideDepth(colorDepth);
            layout.depth = depth.bits;
            layout.colorCount = depth.colorCount;
            layout.directoryBitCount = depth.directoryBitCount;
            if (picture::FormatOfBitCount(layout.depth) == picture::rfOther)
                return Fail("icon " + std::to_string(i) + " has " + std::to_string(layout.depth) +
                            " bits per pixel, which cannot be written");
            if (!ComputeSizes(layout))
                return Fail("icon " + std::to_string(i) + " is too large for an ICO file");

            const ICONDIRENTRY entry = DirectoryEntryOf(layout, offset);
            if (!Put(&entry, sizeof entry, "the directory entry of icon " + std::to_string(i)))
                return false;
            if (offset > std::numeric_limits<std::uint32_t>::max() - layout.imageBytes)
                return Fail("the icons are too large for an ICO file");
            offset += layout.imageBytes;
            layouts.push_back(layout);
        }
        return true;
    }

    // The second pass: header, colour table, XOR image and AND mask of one image.
    bool WriteImage(const ImageLayout& layout, int index)
    {
        const std::string name = "icon " + std::to_string(index);
        const BITMAPINFOHEADER header = InfoHeaderOf(layout);
        if (!Put(&header, sizeof header, "the header of " + name))
            return false;

        // 16 bits are written as 5-5-5, which is the format FormatOfBitCount gives for 16.
        const TRasterFormat format = picture::FormatOfBitCount(layout.depth);
        // A monochrome icon's XOR image is its whole mask, at 1 bit.
        const bool converted =
            layout.Monochrome() ? LoadConverted(*first_, layout.mask, LR_DEFAULTCOLOR, picture::rf1Bit, layout.xorBytes)
                                : LoadConverted(*first_, layout.color, LR_DEFAULTCOLOR, format, layout.xorBytes);
        if (!converted)
            return Fail("cannot convert the image of " + name + " to " + std::to_string(layout.depth) + " bits");
        if (!Put(first_->Header()->bmiColors, std::uint32_t{layout.colorCount} * 4, "the colour table of " + name) ||
            !Put(first_->Bits(), layout.xorBytes, "the XOR image of " + name))
            return false;

        if (!LoadConverted(*second_, layout.mask, LR_DEFAULTCOLOR, picture::rf1Bit, layout.andBytes))
            return Fail("cannot convert the mask of " + name + " to 1 bit");
        return Put(second_->Bits(), layout.andBytes, "the AND mask of " + name);
    }

    TStream& stream_;
    IcoSaveResult result_;
    // Scratch pictures the images are copied into and converted; they free their copies.
    std::unique_ptr<TRasterBitmap> first_ = TRasterBitmap::CreateDeviceBitmap(0, 0);
    std::unique_ptr<TRasterBitmap> second_ = TRasterBitmap::CreateDeviceBitmap(0, 0);
};

// The colour and mask images of icons, deleted when the list goes.
class IconImages {
public:
    bool Add(HICON icon)
    {
        ICONINFO info{};
        if (!GetIconInfo(icon, &info))
            return false;
        owned_.emplace_back(info.hbmColor);
        owned_.emplace_back(info.hbmMask);
        images_.push_back(info.hbmColor);
        images_.push_back(info.hbmMask);
        return true;
    }

    ImageList Images() const { return images_; }

private:
    std::vector<UniqueBitmap> owned_;
    std::vector<HBITMAP> images_; // the same handles, as the writer takes them
};

// Why the list may not be written, or nothing when it may.
std::optional<std::string> CheckIcons(IconList icons, int count)
{
    for (int i = 0; i < count; ++i) {
        const TIconObject* icon = icons[static_cast<std::size_t>(i)];
        if (icon == nullptr || icon->IsEmpty())
            return "icon " + std::to_string(i) + " holds no icon";
        for (int j = i + 1; j < count; ++j) {
            const TIconObject* later = icons[static_cast<std::size_t>(j)];
            if (later != nullptr && later->Size() == icon->Size())
                return "icons " + std::to_string(i) + " and " + std::to_string(j) + " have the same size " +
                       std::to_string(icon->Size());
        }
    }
    return std::nullopt;
}

} // namespace

IcoSaveResult WriteIconImages(ImageList images, int highestIndex, TStream& stream)
{
    ImageWriter writer(stream);
    return writer.Write(images, highestIndex);
}

IcoSaveResult WriteIcons(IconList icons, int highestIndex, TStream& stream)
{
    if (highestIndex >= 0 && static_cast<std::size_t>(highestIndex) >= icons.size())
        return {false, "the list holds " + std::to_string(icons.size()) + " icons, not " +
                           std::to_string(std::int64_t{highestIndex} + 1)};
    const int count = highestIndex < 0 ? 0 : highestIndex + 1;
    if (auto problem = CheckIcons(icons, count))
        return {false, std::move(*problem)};

    const std::int64_t start = stream.Position();
    IconImages images;
    for (int i = 0; i < count; ++i)
        if (!images.Add(icons[static_cast<std::size_t>(i)]->Handle()))
            return {false, "cannot take the images of icon " + std::to_string(i)};

    IcoSaveResult result = WriteIconImages(images.Images(), 2 * count - 1, stream);
    if (!result.written)
        stream.SetPosition(start);
    return result;
}

IcoSaveResult WriteIconFile(IconList icons, int highestIndex, const std::string& path)
{
    TAtomicFileStream file(path);
    if (!file.IsOpen())
        return {false, file.Diagnostic()};
    IcoSaveResult result = WriteIcons(icons, highestIndex, file);
    if (!result.written)
        return result; // the temporary file goes with `file`; the target is untouched
    if (!file.Commit())
        return {false, file.Diagnostic()};
    return result;
}

void SaveIcons2File(IconList icons, int highestIndex, const std::string& path)
{
    WriteIconFile(icons, highestIndex, path);
}

void SaveIcons2Stream(IconList icons, int highestIndex, TStream& stream)
{
    WriteIcons(icons, highestIndex, stream);
}

bool SaveIcons2StreamEx(ImageList images, int highestIndex, TStream& stream)
{
    return WriteIconImages(images, highestIndex, stream).written;
}

} // namespace icon
