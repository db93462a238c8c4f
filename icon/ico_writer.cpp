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
#include <new>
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
    // The XOR image above the AND mask; a monochrome mask already holds both.
    return DibHeader(layout.width, layout.Monochrome() ? layout.maskHeight : 2 * layout.maskHeight, layout.depth,
                     layout.xorBytes + layout.andBytes + kInfoHeaderSize);
}

ICONDIRENTRY DirectoryEntryOf(const ImageLayout& layout)
{
    ICONDIRENTRY entry{};
    entry.bWidth = static_cast<std::uint8_t>(layout.width & 0xFF);
    entry.bHeight = static_cast<std::uint8_t>(layout.maskHeight & 0xFF);
    entry.bColorCount = static_cast<std::uint8_t>(layout.colorCount & 0xFF);
    entry.bReserved = static_cast<std::uint8_t>(layout.colorCount >> 8);
    entry.wPlanes = 0;
    entry.wBitCount = layout.directoryBitCount;
    entry.dwBytesInRes = layout.imageBytes;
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

void Append(std::vector<std::uint8_t>& out, const void* data, std::size_t size)
{
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    out.insert(out.end(), bytes, bytes + size);
}

// The core writer's images: each (colour, mask) pair checked, converted and
// stored as the entry of one image.
class PairEntries {
public:
    explicit PairEntries(ImageList images) : images_(images) {}

    Expected<IconEntry> Make(int index)
    {
        Expected<ImageLayout> layout = LayoutOf(index);
        if (!layout)
            return Failure{layout.Diagnostic()};
        return EntryOf(*layout, index);
    }

    // The pairs before the first with no images, which ends the list.
    int Listed(int count) const
    {
        for (int i = 0; i < count; ++i)
            if (!Color(i) && !Mask(i))
                return i;
        return count;
    }

private:
    HBITMAP Color(int index) const { return images_[2 * static_cast<std::size_t>(index)]; }
    HBITMAP Mask(int index) const { return images_[2 * static_cast<std::size_t>(index) + 1]; }

    // The contract checks, then the size, depth and byte counts the pair is written with.
    Expected<ImageLayout> LayoutOf(int i)
    {
        ImageLayout layout;
        layout.color = Color(i);
        layout.mask = Mask(i);
        if (!layout.mask)
            return Failure{std::string(kMaskNotProvided)};

        BITMAP mask{};
        if (!GetObject(layout.mask, &mask))
            return Failure{"the mask image of icon " + std::to_string(i) + " is not a bitmap"};
        layout.width = mask.bmWidth;
        layout.maskHeight = mask.bmHeight;

        std::optional<BITMAP> colorDepth;
        if (layout.color) {
            BITMAP color{};
            if (!GetObject(layout.color, &color))
                return Failure{"the colour image of icon " + std::to_string(i) + " is not a bitmap"};
            if (color.bmWidth != layout.width || color.bmHeight != layout.maskHeight)
                return Failure{std::string(kMaskSizeMismatch)};
            // The depth the colour image has as a device-independent picture.
            first_->AdoptHandle(CopyImage(layout.color, IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
            BITMAP independent{};
            if (!first_->Handle() || !GetObject(first_->Handle(), &independent))
                return Failure{"cannot copy the colour image of icon " + std::to_string(i)};
            colorDepth = independent;
        }
        const Depth depth = DecideDepth(colorDepth);
        layout.depth = depth.bits;
        layout.colorCount = depth.colorCount;
        layout.directoryBitCount = depth.directoryBitCount;
        if (picture::FormatOfBitCount(layout.depth) == picture::rfOther)
            return Failure{"icon " + std::to_string(i) + " has " + std::to_string(layout.depth) +
                           " bits per pixel, which cannot be written"};
        if (!ComputeSizes(layout))
            return Failure{"icon " + std::to_string(i) + " is too large for an ICO file"};
        return layout;
    }

    // Header, colour table, XOR image and AND mask of one image.
    Expected<IconEntry> EntryOf(const ImageLayout& layout, int index)
    {
        const std::string name = "icon " + std::to_string(index);
        // 16 bits are written as 5-5-5, which is the format FormatOfBitCount gives for 16.
        const TRasterFormat format = picture::FormatOfBitCount(layout.depth);
        // A monochrome icon's XOR image is its whole mask, at 1 bit.
        const bool converted =
            layout.Monochrome() ? LoadConverted(*first_, layout.mask, LR_DEFAULTCOLOR, picture::rf1Bit, layout.xorBytes)
                                : LoadConverted(*first_, layout.color, LR_DEFAULTCOLOR, format, layout.xorBytes);
        if (!converted)
            return Failure{"cannot convert the image of " + name + " to " + std::to_string(layout.depth) + " bits"};
        if (!LoadConverted(*second_, layout.mask, LR_DEFAULTCOLOR, picture::rf1Bit, layout.andBytes))
            return Failure{"cannot convert the mask of " + name + " to 1 bit"};

        IconEntry entry{DirectoryEntryOf(layout), {}};
        try {
            entry.data.reserve(layout.imageBytes);
        } catch (const std::bad_alloc&) {
            return Failure{"no memory for the image of " + name};
        }
        const BITMAPINFOHEADER header = InfoHeaderOf(layout);
        Append(entry.data, &header, sizeof header);
        Append(entry.data, first_->Header()->bmiColors, std::size_t{layout.colorCount} * 4);
        Append(entry.data, first_->Bits(), layout.xorBytes);
        Append(entry.data, second_->Bits(), layout.andBytes);
        return entry;
    }

    ImageList images_;
    // Scratch pictures the images are copied into and converted; they free their copies.
    std::unique_ptr<TRasterBitmap> first_ = TRasterBitmap::CreateDeviceBitmap(0, 0);
    std::unique_ptr<TRasterBitmap> second_ = TRasterBitmap::CreateDeviceBitmap(0, 0);
};

// The colour and mask images of icons, deleted when the list goes.
class IconImages {
public:
    Outcome Add(HICON icon, int index)
    {
        ICONINFO info{};
        if (!GetIconInfo(icon, &info))
            return Failure{"cannot take the images of icon " + std::to_string(index)};
        owned_.emplace_back(info.hbmColor);
        owned_.emplace_back(info.hbmMask);
        images_.push_back(info.hbmColor);
        images_.push_back(info.hbmMask);
        return std::nullopt;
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

Outcome WriteIconImages(ImageList images, int highestIndex, TStream& stream)
{
    if (highestIndex < 0 || highestIndex % 2 == 0 || static_cast<std::size_t>(highestIndex) >= images.size())
        return Failure{std::string(kIncorrectParametersCount)};
    const std::int64_t count = (std::int64_t{highestIndex} + 1) / 2;
    PairEntries pairs(images);
    return WriteIcoFile(stream, count, pairs.Listed(static_cast<int>(count)),
                        [&pairs](int index) { return pairs.Make(index); });
}

Outcome WriteIcons(IconList icons, int highestIndex, TStream& stream)
{
    if (highestIndex >= 0 && static_cast<std::size_t>(highestIndex) >= icons.size())
        return Failure{"the list holds " + std::to_string(icons.size()) + " icons, not " +
                       std::to_string(std::int64_t{highestIndex} + 1)};
    const int count = highestIndex < 0 ? 0 : highestIndex + 1;
    if (auto problem = CheckIcons(icons, count))
        return Failure{std::move(*problem)};

    const std::int64_t start = stream.Position();
    IconImages images;
    for (int i = 0; i < count; ++i)
        if (Outcome failed = images.Add(icons[static_cast<std::size_t>(i)]->Handle(), i))
            return failed;

    Outcome failed = WriteIconImages(images.Images(), 2 * count - 1, stream);
    if (failed)
        stream.SetPosition(start);
    return failed;
}

Outcome WriteIconFile(IconList icons, int highestIndex, const std::string& path)
{
    TAtomicFileStream file(path);
    if (!file.IsOpen())
        return Failure{file.Diagnostic()};
    if (Outcome failed = WriteIcons(icons, highestIndex, file))
        return failed; // the temporary file goes with `file`; the target is untouched
    if (!file.Commit())
        return Failure{file.Diagnostic()};
    return std::nullopt;
}

Expected<IconEntry> IconEntryOf(HICON icon)
{
    IconImages images;
    if (Outcome failed = images.Add(icon, 0))
        return Failure{failed->diagnostic};
    PairEntries pairs(images.Images());
    return pairs.Make(0);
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
    return !WriteIconImages(images, highestIndex, stream);
}

} // namespace icon
