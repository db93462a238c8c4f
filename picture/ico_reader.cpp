// The ICO reader: the directory of an icon or cursor file, one image chosen
// from it by width, and that image's colour image and AND mask rebuilt as bare
// bitmaps for the BMP reader and handed to CreateIconIndirect.

#include "picture/ico_reader.h"
#include "picture/read_step.h"

#include "picture/bmp_format.h"
#include "picture/ico_format.h"
#include "picture/raster_bitmap.h"
#include "platform/diagnostic.h"
#include "platform/dib_layout.h"
#include "platform/gdi.h"
#include "platform/gdi_scope.h"
#include "platform/stream.h"

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>

namespace picture {

namespace {

using platform::BITMAPINFOHEADER;
using platform::RGBQUAD;
using platform::SeekOrigin;
using platform::TMemoryStream;
using platform::TStream;

// The first four bytes of a PNG signature, read as a header size.
constexpr std::uint32_t kPngSignature = 0x474E5089;
// A difference no entry can come near: nothing chosen yet.
constexpr std::int64_t kNoneChosen = 1000;


// Copies exactly `count` bytes from the file into the rebuilt bitmap. The
// copy takes only what the file holds, so a count from a hostile header
// costs no memory beyond the file's own bytes.
Outcome CopyExact(TMemoryStream& target, TStream& source, std::int64_t count, const char* what)
{
    const std::int64_t copied = target.CopyFrom(source, count);
    if (copied != count) {
        return Failure{std::string(what) + " cut short: " + std::to_string(copied) + " of " + std::to_string(count) +
                       " bytes"};
    }
    return std::nullopt;
}

// Bytes of `rows` rows of `width` pixels at `bitCount`. The arguments come from
// a 16-bit count and a width byte, so the row size is never -1 and the product cannot overflow.
std::int64_t RowBlockSize(std::int64_t width, std::int64_t bitCount, std::int64_t rows)
{
    return platform::RowSizeOf(width, bitCount) * rows;
}

// The chosen directory entry and where the icon data ends, counted from the directory.
struct Directory {
    ICONDIRENTRY chosen{};
    std::int64_t length = 0;
};

// Names the field that is wrong.
Outcome CheckHeader(const ICONDIR& header)
{
    switch (ProblemOf(header)) {
    case IcoDirProblem::None:
        return std::nullopt;
    case IcoDirProblem::Reserved:
        return Failure{"Icon directory reserved word is " + std::to_string(header.idReserved) + ", not 0"};
    case IcoDirProblem::Type:
        return Failure{"Not an icon or cursor file (directory type " + std::to_string(header.idType) + ")"};
    case IcoDirProblem::NoImages:
        return Failure{"The icon directory lists no images"};
    }
    return std::nullopt;
}

// The reader takes images 1 to 255 pixels wide (a width byte of 0 means 256)
// whose height byte is their width or twice it (both halves of the image).
Outcome CheckEntry(const ICONDIRENTRY& entry, int index)
{
    const int width = entry.bWidth;
    const int height = entry.bHeight;
    if (width == 0) {
        return Failure{"Icon image " + std::to_string(index) + " is 256 pixels wide (width byte 0), which is not read"};
    }
    if (height != width && height != 2 * width) {
        return Failure{"Icon image " + std::to_string(index) + " is " + std::to_string(width) + " pixels wide and " +
                       std::to_string(height) + " high; the height must be the width or twice it"};
    }
    return std::nullopt;
}

// Reads the directory at the stream's position and chooses the entry whose
// width is nearest to `wanted`, the first of equally near ones. Every entry
// is checked, even after a usable one was found.
Expected<Directory> ReadDirectory(TStream& stream, std::int32_t wanted)
{
    ICONDIR header{};
    if (!ReadExact(stream, &header, sizeof header)) {
        return Failure{"File too short for the icon directory"};
    }
    if (const Outcome failure = CheckHeader(header)) {
        return *failure;
    }
    Directory directory;
    directory.length = kIcoDirSize;
    std::int64_t nearest = kNoneChosen;
    for (int i = 0; i < header.idCount; ++i) {
        ICONDIRENTRY entry{};
        if (!ReadExact(stream, &entry, sizeof entry)) {
            return Failure{"Icon directory cut short at entry " + std::to_string(i)};
        }
        if (const Outcome failure = CheckEntry(entry, i)) {
            return *failure;
        }
        // At most 65535 entries of 16 + 0xFFFFFFFF bytes: far inside 64 bits.
        directory.length += kIcoDirEntrySize + std::int64_t{entry.dwBytesInRes};
        const std::int64_t difference = std::llabs(std::int64_t{entry.bWidth} - wanted);
        if (difference < nearest) {
            nearest = difference;
            directory.chosen = entry;
        }
    }
    if (nearest == kNoneChosen) {
        return Failure{"No image of the icon is within 1000 pixels of " + std::to_string(wanted)};
    }
    return directory;
}

// Reads the image's 40-byte header and checks it against the directory's
// width; the header that is returned describes one half of the image.
Expected<BITMAPINFOHEADER> ReadImageHeader(TStream& stream, std::int32_t size)
{
    BITMAPINFOHEADER header{};
    if (!ReadExact(stream, &header, sizeof header)) {
        return Failure{"File too short for the icon image header"};
    }
    if (header.biSize == kPngSignature) {
        return Failure{"The icon image is PNG-compressed, which is not read"};
    }
    if (header.biSize != kBmpInfoHeaderSize) {
        return Failure{"The icon image header is " + std::to_string(header.biSize) + " bytes, not 40"};
    }
    if (header.biWidth != size || (header.biHeight != size && header.biHeight != 2 * size)) {
        return Failure{"The icon image is " + std::to_string(header.biWidth) + " x " +
                       std::to_string(header.biHeight) + " pixels; its directory entry says " +
                       std::to_string(size) + " wide"};
    }
    header.biHeight = size;
    return header;
}

// An entry that counts exactly one colour (a colour count of 1 whose high
// byte, the reserved byte, is not 1) has no colour image: its AND mask
// follows the header. Counts of 0, 2 or more, and 256 (0 and 1), have one.
bool HasColourImage(const ICONDIRENTRY& entry)
{
    return entry.bColorCount != 1 || entry.bReserved == 1;
}

// Rebuilds the colour image (header, colour table, rows) in `scratch` and reads it.
Outcome ReadColourImage(TStream& stream, const BITMAPINFOHEADER& header, TMemoryStream& scratch,
                        TRasterBitmap& colour)
{
    scratch.SetPosition(0);
    scratch.Write(&header, sizeof header);
    if (header.biBitCount <= 8) {
        const std::int64_t tableBytes = std::int64_t{sizeof(RGBQUAD)} << header.biBitCount;
        if (Outcome failure = CopyExact(scratch, stream, tableBytes, "The colour table")) {
            return failure;
        }
    }
    const std::int64_t rowBytes = RowBlockSize(header.biWidth, header.biBitCount, header.biHeight);
    if (Outcome failure = CopyExact(scratch, stream, rowBytes, "The colour image")) {
        return failure;
    }
    scratch.SetPosition(0);
    colour.LoadFromStream(scratch);
    if (colour.IsEmpty()) {
        return Failure{platform::Explained("The colour image cannot be read", colour.Diagnostic())};
    }
    return std::nullopt;
}

// Rebuilds the AND mask as a 1-bit bitmap (black, then white) in `scratch` and reads it.
Outcome ReadMask(TStream& stream, BITMAPINFOHEADER header, TMemoryStream& scratch, TRasterBitmap& mask)
{
    header.biBitCount = 1;
    constexpr RGBQUAD kBlackAndWhite[] = {{0, 0, 0, 0}, {0xFF, 0xFF, 0xFF, 0}};
    scratch.SetPosition(0);
    scratch.Write(&header, sizeof header);
    scratch.Write(kBlackAndWhite, sizeof kBlackAndWhite);
    if (Outcome failure =
            CopyExact(scratch, stream, RowBlockSize(header.biWidth, 1, header.biHeight), "The AND mask")) {
        return failure;
    }
    scratch.SetPosition(0);
    mask.LoadFromStream(scratch);
    if (mask.IsEmpty()) {
        return Failure{platform::Explained("The AND mask cannot be read", mask.Diagnostic())};
    }
    return std::nullopt;
}

Expected<platform::UniqueIcon> MakeIcon(TRasterBitmap* colour, TRasterBitmap& mask)
{
    platform::ICONINFO info{};
    info.fIcon = true;
    info.hbmMask = mask.GetHandle();
    info.hbmColor = colour != nullptr ? colour->GetHandle() : platform::HBITMAP{};
    platform::UniqueIcon icon(platform::CreateIconIndirect(&info));
    if (!icon) {
        const std::uint32_t code = platform::GetLastError();
        std::string reason = "CreateIconIndirect failed, error " + std::to_string(code) + ", " +
                             platform::FormatSystemMessage(code);
        if (!info.hbmMask) {
            reason += "; mask: " + mask.Diagnostic();
        }
        if (colour != nullptr && !info.hbmColor) {
            reason += "; colour image: " + colour->Diagnostic();
        }
        return Failure{std::move(reason)};
    }
    return icon;
}

// Reads the chosen image at the stream's position into a new icon.
Expected<platform::UniqueIcon> ReadImage(TStream& stream, const ICONDIRENTRY& entry, std::int32_t size)
{
    Expected<BITMAPINFOHEADER> header = ReadImageHeader(stream, size);
    if (!header) {
        return Failure{header.Diagnostic()};
    }
    TMemoryStream scratch;
    TRasterBitmap colour;
    const bool hasColour = HasColourImage(entry);
    if (hasColour) {
        if (Outcome failure = ReadColourImage(stream, *header, scratch, colour)) {
            return *failure;
        }
    }
    TRasterBitmap mask;
    if (Outcome failure = ReadMask(stream, *header, scratch, mask)) {
        return *failure;
    }
    // The icon keeps its own copies; the scratch bitmaps go when this returns.
    return MakeIcon(hasColour ? &colour : nullptr, mask);
}

} // namespace

IcoReadResult ReadIcon(TStream& stream, std::int32_t wantedSize)
{
    IcoReadResult result;
    const std::int64_t start = stream.Position();
    const auto fail = [&](std::string reason) {
        stream.Seek(start, SeekOrigin::Begin);
        result.handle.Reset();
        result.diagnostic = std::move(reason);
        return std::move(result);
    };

    Expected<Directory> directory = ReadDirectory(stream, wantedSize);
    if (!directory) {
        return fail(directory.Diagnostic());
    }
    stream.Seek(start + std::int64_t{directory->chosen.dwImageOffset}, SeekOrigin::Begin);
    result.size = directory->chosen.bWidth;

    Expected<platform::UniqueIcon> icon = ReadImage(stream, directory->chosen, result.size);
    if (!icon) {
        return fail(icon.Diagnostic());
    }
    result.handle = std::move(*icon);
    stream.Seek(start + directory->length, SeekOrigin::Begin);
    return result;
}

platform::UniqueBitmap IconToBitmap(platform::HICON icon, std::int32_t size, platform::COLORREF background)
{
    if (!icon) {
        return {};
    }
    const platform::ScreenDc screen;
    const platform::MemoryDc memory(screen);
    platform::UniqueBitmap bitmap(platform::CreateCompatibleBitmap(screen, size, size));
    if (!bitmap) {
        return {};
    }
    const platform::Selection selection(memory, bitmap.Get());
    {
        const platform::RECT square{0, 0, size, size};
        platform::FillRect(memory, &square, platform::SolidBrushOf(platform::ResolveColor(background)).Get());
    }
    platform::DrawIconEx(memory, 0, 0, icon, size, size, 0, {}, platform::DI_NORMAL);
    return bitmap;
}

} // namespace picture
