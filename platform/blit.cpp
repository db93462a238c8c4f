// Copies between pixel layouts: BitBlt, StretchBlt, the DIB transfers and CopyImage.
#include "platform/gdi.h"

#include "platform/nearest_sample.h"
#include "platform/pixel_transfer.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

namespace platform {
namespace detail {
namespace {

// Equal in size and entry by entry, so two empty palettes count as the same.
bool SamePalette(const PixelView& a, const PixelView& b)
{
    return a.palette.size() == b.palette.size() && std::equal(a.palette.begin(), a.palette.end(), b.palette.begin());
}

// Pixels can move without colour conversion only when bit count, masked and monochrome flags
// agree, masked views also share all three masks, and indexed views share their palette. The masks
// of unmasked views are not compared.
bool SameLayout(const PixelView& a, const PixelView& b)
{
    if (a.bitCount != b.bitCount || a.masked != b.masked || a.monochrome != b.monochrome)
        return false;
    if (a.masked && (a.red.mask != b.red.mask || a.green.mask != b.green.mask || a.blue.mask != b.blue.mask))
        return false;
    return !a.Indexed() || SamePalette(a, b);
}

// A list is gapless when its last minus its first equals its count minus one. For example, dest
// {3,4,5} gives 5 - 3 = 2 = 3 - 1, while source {0,0,1,1} from doubling gives 1 - 0 = 1, not 3. An
// empty dest list counts as gapless; its source list is then empty too.
bool Contiguous(const std::vector<int>& dest, const std::vector<int>& source)
{
    return dest.empty() ||
           (dest.back() - dest.front() == static_cast<int>(dest.size()) - 1 &&
            source.back() - source.front() == static_cast<int>(source.size()) - 1);
}

} // namespace

// For each of the destLength positions, the source index is the scaled NearestSourceIndex plus
// sourceStart. The pair is kept only when both indices lie in [0, limit), so clipped positions
// drop out. The two lists stay parallel but may be shorter than destLength. For example, destStart
// -2 drops i = 0 and 1 (d = -2, -1) and keeps d = 0 and 1.
SpanMap MapSpan(int destStart, int destLength, int destLimit, int sourceStart, int sourceLength, int sourceLimit)
{
    SpanMap map;
    for (int i = 0; i < destLength; ++i) {
        // Widened to 64 bits so that destStart + i cannot overflow int before the limit test.
        const std::int64_t d = std::int64_t{destStart} + i;
        const std::int64_t s = sourceStart + NearestSourceIndex(i, sourceLength, destLength);
        if (d < 0 || d >= destLimit || s < 0 || s >= sourceLimit)
            continue;
        map.dest.push_back(static_cast<int>(d));
        map.source.push_back(static_cast<int>(s));
    }
    return map;
}

// Moves every mapped (row, column) pixel from source to dest. When the layouts match and the
// columns are gapless, it takes a byte copy per row; otherwise it converts each pixel. Rows may be
// mapped in any order in either path.
void Transfer(const PixelView& source, const SpanMap& columns, const SpanMap& rows, const PixelView& dest,
              const ColorRules& rules)
{
    if (columns.dest.empty() || rows.dest.empty())
        return;

    // Whole bytes of the same layout, one to one: copy the run of each row at once.
    if (SameLayout(source, dest) && source.bitCount >= 8 && Contiguous(columns.dest, columns.source)) {
        // 24-bit pixels give 3 bytes and 32-bit pixels give 4. Only whole-byte layouts reach here.
        const std::size_t bytesPerPixel = static_cast<std::size_t>(source.bitCount / 8);
        const std::size_t length = columns.dest.size() * bytesPerPixel;
        // Only an unmasked 32-bit destination has its fourth byte cleared. Of each 4 bytes, byte 3
        // is zeroed after the copy.
        const bool clear = rules.clearFourthByte && dest.bitCount == 32 && !dest.masked;
        for (std::size_t r = 0; r < rows.dest.size(); ++r) {
            std::uint8_t* out = dest.Row(rows.dest[r]) + columns.dest.front() * bytesPerPixel;
            // memmove tolerates overlap, which happens when source and dest are the same bitmap.
            std::memmove(out, source.Row(rows.source[r]) + columns.source.front() * bytesPerPixel, length);
            if (clear)
                for (std::size_t i = 3; i < length; i += 4)
                    out[i] = 0;
        }
        return;
    }

    // Indexed pictures of the same layout share a palette, so the index itself is copied. This
    // covers 1 and 4-bit pictures and stretched columns that missed the byte path.
    const bool copyIndices = source.Indexed() && dest.Indexed() && SameLayout(source, dest);
    // A monochrome source's bit 0 takes the destination's text colour and bit 1 its background
    // colour. The key is the source background without its top byte.
    const Bgra monoZero = BgraOf(rules.destText), monoOne = BgraOf(rules.destBackground);
    const COLORREF key = rules.sourceBackground & 0xFFFFFF;
    const Bgra keptBytes = rules.clearFourthByte ? 0x00FFFFFFu : 0xFFFFFFFFu;
    // Built once per transfer from the destination palette, not once per pixel.
    NearestColor nearest(dest.palette);

    for (std::size_t r = 0; r < rows.dest.size(); ++r) {
        const std::uint8_t* in = source.Row(rows.source[r]);
        std::uint8_t* out = dest.Row(rows.dest[r]);
        for (std::size_t c = 0; c < columns.dest.size(); ++c) {
            const int sx = columns.source[c], dx = columns.dest[c];
            if (copyIndices) {
                WriteIndex(dest, out, dx, ReadIndex(source, in, sx));
                continue;
            }
            Bgra color;
            if (source.monochrome)
                color = ReadIndex(source, in, sx) ? monoOne : monoZero;
            else
                color = ReadBgra(source, in, sx);

            // A monochrome destination takes a monochrome source's bit as it is. With keying, a
            // colour equal to the source background becomes 1 and any other becomes 0. Without
            // keying, the nearer of black or white is chosen.
            if (dest.monochrome) {
                unsigned bit;
                if (source.monochrome)
                    bit = ReadIndex(source, in, sx);
                else if (rules.keyed)
                    bit = ColorRefOf(color & 0xFFFFFF) == key ? 1u : 0u;
                else
                    bit = NearestBlackOrWhite(color);
                WriteIndex(dest, out, dx, bit);
            } else if (dest.Indexed()) {
                WriteIndex(dest, out, dx, nearest(color));
            } else {
                // Only a 32-bit source carries a fourth byte; everything else arrives with 0 there.
                WriteBgra(dest, out, dx, color & keptBytes);
            }
        }
    }
}

// A failed allocation arrives as nullopt and passes straight through. Otherwise the whole of
// `from` is stretched over the whole copy under the default rules.
std::optional<BitmapObject> CopyInto(std::optional<BitmapObject> copy, const BitmapObject& from)
{
    if (!copy)
        return std::nullopt;
    const PixelView in = from.View(), out = copy->View();
    Transfer(in, MapSpan(0, out.width, out.width, 0, in.width, in.width),
             MapSpan(0, out.height, out.height, 0, in.height, in.height), out, kDefaultContextRules);
    return copy;
}

std::optional<BitmapObject> CopyToDevice(const BitmapObject& from, int width, int height, int bitCount)
{
    return CopyInto(MakeDeviceBitmap(width, height, bitCount), from);
}

// The width and height must be positive, or the call fails with EINVAL. The header of `from` is
// kept, including its orientation: a biHeight of -10 with height 4 becomes -4, so the copy stays
// top-down.
std::optional<BitmapObject> CopySameLayout(const BitmapObject& from, int width, int height)
{
    if (width <= 0 || height <= 0) {
        Fail(EINVAL);
        return std::nullopt;
    }
    BITMAPINFO info = from.info;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = info.bmiHeader.biHeight < 0 ? -height : height;
    auto copy = MakeBitmap(info);
    // The monochrome flag is copied across separately, since MakeBitmap builds from the header
    // alone.
    if (copy)
        copy->monochrome = from.monochrome;
    return CopyInto(std::move(copy), from);
}

} // namespace detail

namespace {

using namespace detail;

// Both contexts need a surface and the rop must be SRCCOPY, or the call fails with EINVAL. Keyed
// rules use the source background, and the destination's text and background. The fourth byte is
// cleared when either bitmap is device-dependent.
bool StretchBetween(HDC dest, int x, int y, int width, int height, HDC source, int sourceX, int sourceY,
                    int sourceWidth, int sourceHeight, std::uint32_t rop)
{
    BitmapObject* to = SurfaceOf(dest);
    const BitmapObject* from = SurfaceOf(source);
    if (to == nullptr || from == nullptr || rop != SRCCOPY) {
        Fail(EINVAL);
        return false;
    }
    // A non-positive size returns false without calling Fail.
    if (width <= 0 || height <= 0 || sourceWidth <= 0 || sourceHeight <= 0)
        return false;
    const PixelView in = from->View(), out = to->WritableView();
    const DcObject* sourceDc = FindDc(source);
    const DcObject* destDc = FindDc(dest);
    // A device-dependent surface has no alpha: drawing into it and capturing from it store 0 there.
    ColorRules rules{true, sourceDc->background, destDc->text, destDc->background,
                     to->DeviceDependent() || from->DeviceDependent()};
    // MapSpan clips both axes against both pictures, so parts outside either one are skipped.
    Transfer(in, MapSpan(x, width, out.width, sourceX, sourceWidth, in.width),
             MapSpan(y, height, out.height, sourceY, sourceHeight, in.height), out, rules);
    return true;
}

// The scan lines a DIB transfer moves: the memory passed holds only `lines` rows,
// the first of them scan line `startScan`. Scan lines of a bottom-up picture count
// from its bottom row, those of a top-down picture from its top row.
struct ScanRange {
    int first = 0;
    int count = 0;
};

ScanRange ScanRangeOf(unsigned startScan, unsigned lines, int dibHeight, int bitmapHeight)
{
    const std::int64_t first = startScan;
    const std::int64_t last = std::min<std::int64_t>({first + lines, dibHeight, bitmapHeight});
    return first < last ? ScanRange{static_cast<int>(first), static_cast<int>(last - first)} : ScanRange{};
}

// The memory of the scan lines, described as a picture of just those rows.
std::optional<PixelView> DescribeScanLines(const BITMAPINFO& info, const void* bits, int count)
{
    // The height is cut to `count` so that rows are addressed only within the memory passed.
    auto view = DescribeDib(info, bits);
    if (view)
        view->height = count;
    return view;
}

// Rows of the scan-line memory and of the bitmap, from the top, for each scan line.
SpanMap MapScanLines(const PixelView& lines, ScanRange range, int bitmapHeight)
{
    SpanMap map;
    // dest is the row in the memory and source is the bitmap row, both counted from the top. For a
    // bottom-up picture with range {2, 3} and bitmap height 10, i = 0 is memory row 2 and bitmap
    // row 7.
    for (int i = 0; i < range.count; ++i) {
        const int line = range.first + i;
        map.dest.push_back(lines.topDown ? i : range.count - 1 - i);
        map.source.push_back(lines.topDown ? line : bitmapHeight - 1 - line);
    }
    return map;
}

} // namespace

bool BitBlt(HDC dest, int x, int y, int width, int height, HDC source, int sourceX, int sourceY, std::uint32_t rop)
{
    // The same size on both sides makes StretchBetween map one to one.
    return StretchBetween(dest, x, y, width, height, source, sourceX, sourceY, width, height, rop);
}

bool StretchBlt(HDC dest, int x, int y, int width, int height, HDC source, int sourceX, int sourceY,
                int sourceWidth, int sourceHeight, std::uint32_t rop)
{
    return StretchBetween(dest, x, y, width, height, source, sourceX, sourceY, sourceWidth, sourceHeight, rop);
}

// Unkeyed, so a monochrome destination takes the nearer of black or white. A bottom-up source 100
// high with sourceY 10 and sourceHeight 20 starts at row 70 from the top. Success returns
// sourceHeight even when clipping dropped rows.
int StretchDIBits(HDC dest, int x, int y, int width, int height, int sourceX, int sourceY, int sourceWidth,
                  int sourceHeight, const void* bits, const BITMAPINFO* info, unsigned usage, std::uint32_t rop)
{
    BitmapObject* to = SurfaceOf(dest);
    if (to == nullptr || info == nullptr || usage != DIB_RGB_COLORS || rop != SRCCOPY) {
        Fail(EINVAL);
        return 0;
    }
    const auto in = DescribeDib(*info, bits);
    if (!in || width <= 0 || height <= 0 || sourceWidth <= 0 || sourceHeight <= 0) {
        Fail(EINVAL);
        return 0;
    }
    // The source origin of a bottom-up picture is its lower-left corner.
    const int top = in->topDown ? sourceY : in->height - sourceY - sourceHeight;
    const PixelView out = to->WritableView();
    const DcObject* destDc = FindDc(dest);
    // The source background is not used here because keyed is false.
    ColorRules rules{false, 0xFFFFFF, destDc->text, destDc->background, to->DeviceDependent()};
    Transfer(*in, MapSpan(x, width, out.width, sourceX, sourceWidth, in->width),
             MapSpan(y, height, out.height, top, sourceHeight, in->height), out, rules);
    return sourceHeight;
}

// For 8 bits or fewer, the colour table is written into `info` before DescribeDib reads it, with
// the unused slots zeroed. It returns the number of scan lines written, or 0 when the range is
// empty.
int GetDIBits(HDC dc, HBITMAP bitmap, unsigned startScan, unsigned lines, void* bits, BITMAPINFO* info,
              unsigned usage)
{
    const BitmapObject* from = FindBitmap(bitmap);
    if (from == nullptr || FindDc(dc) == nullptr || info == nullptr || bits == nullptr || usage != DIB_RGB_COLORS) {
        Fail(EINVAL);
        return 0;
    }
    const PixelView in = from->View();
    // Indices and colour table pass unchanged between indexed pictures of one bit count;
    // anything else going to 8 bits or fewer is matched against a fixed palette.
    const int bitCount = info->bmiHeader.biBitCount;
    if (bitCount <= 8) {
        const auto table = (in.Indexed() && in.bitCount == bitCount) ? in.palette : FixedPalette(bitCount);
        std::memset(info->bmiColors, 0, sizeof info->bmiColors);
        std::copy(table.begin(), table.end(), info->bmiColors);
    }
    if (!DescribeDib(*info, bits)) {
        Fail(EINVAL);
        return 0;
    }
    const ScanRange range = ScanRangeOf(startScan, lines, std::abs(info->bmiHeader.biHeight), in.height);
    if (range.count == 0)
        return 0;
    // DescribeDib already accepted this header and memory above, so the optional holds a view.
    const PixelView out = *DescribeScanLines(*info, bits, range.count);
    // Columns the bitmap does not have come out black, as do the row padding bytes.
    std::memset(out.data, 0, static_cast<std::size_t>(out.stride) * static_cast<std::size_t>(range.count));
    // The columns map one to one up to the narrower width. The rest keep the zeroes written just
    // above.
    const int width = std::min(out.width, in.width);
    Transfer(in, MapSpan(0, width, out.width, 0, width, in.width), MapScanLines(out, range, in.height), out,
             ColorRules{});
    return range.count;
}

int SetDIBits(HDC dc, HBITMAP bitmap, unsigned startScan, unsigned lines, const void* bits, const BITMAPINFO* info,
              unsigned usage)
{
    BitmapObject* to = FindBitmap(bitmap);
    // A null context is accepted; a non-null one must be known.
    if (to == nullptr || (dc && FindDc(dc) == nullptr) || info == nullptr || usage != DIB_RGB_COLORS ||
        !DescribeDib(*info, bits)) {
        Fail(EINVAL);
        return 0;
    }
    const PixelView out = to->WritableView();
    const ScanRange range = ScanRangeOf(startScan, lines, std::abs(info->bmiHeader.biHeight), out.height);
    if (range.count == 0)
        return 0;
    const PixelView in = *DescribeScanLines(*info, bits, range.count);
    const int width = std::min(in.width, out.width);
    SpanMap rows = MapScanLines(in, range, out.height);
    // MapScanLines maps from the memory's side to the bitmap's side, as GetDIBits needs. Swapping
    // makes the memory the source and the bitmap the destination.
    std::swap(rows.dest, rows.source);
    Transfer(in, MapSpan(0, width, out.width, 0, width, in.width), rows, out, ColorRules{});
    return range.count;
}

HBITMAP CopyImage(HBITMAP bitmap, unsigned type, int width, int height, unsigned flags)
{
    const BitmapObject* from = FindBitmap(bitmap);
    if (from == nullptr || type != IMAGE_BITMAP) {
        Fail(EINVAL);
        return {};
    }
    const PixelView in = from->View();
    // A width or height of 0 means the source's own size.
    if (width == 0)
        width = in.width;
    if (height == 0)
        height = in.height;

    std::optional<BitmapObject> copy;
    if (flags & LR_CREATEDIBSECTION) {
        // A section of the source's own bit count, bottom-up as sections usually are.
        BITMAPINFO info = from->info;
        // biHeight is set positive, so the section is bottom-up whatever the source's orientation.
        info.bmiHeader.biWidth = width;
        info.bmiHeader.biHeight = height;
        copy = MakeBitmap(info);
        if (copy)
            copy->section = true;
        copy = CopyInto(std::move(copy), *from);
    } else {
        // A 1-bit source stays 1-bit; any other becomes a device bitmap at the display depth.
        copy = CopyToDevice(*from, width, height, in.bitCount == 1 ? 1 : GetDisplayBitsPerPixel());
    }
    if (!copy)
        return {};
    return HBITMAP{{Objects().Add(std::move(*copy))}};
}

} // namespace platform
