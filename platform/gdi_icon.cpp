// Icons: CreateIconIndirect, GetIconInfo, DrawIconEx, DestroyIcon and CopyImage of an icon.
#include "platform/gdi.h"

#include "platform/pixel_transfer.h"

#include <cerrno>

namespace platform {
namespace {

using namespace detail;

unsigned MaskBit(const PixelView& mask, int x, int y) { return ReadIndex(mask, mask.Row(y), x); }

std::uint8_t& FourthByte(const PixelView& view, int x, int y) { return view.Row(y)[4 * x + 3]; }

// Settles the fourth bytes of an icon's own 32-bit colour image. A colour image
// that carries any fourth byte keeps them all; one whose fourth bytes are all 0
// gets them from the mask: 255 where the mask is 0 (opaque), 0 where it is 1
// (transparent). Returns whether the image carries alpha afterwards, which
// every 32-bit image does.
bool SettleAlpha(const BitmapObject& color, const BitmapObject& mask)
{
    const PixelView view = color.View();
    if (view.bitCount != 32 || view.masked)
        return false;
    for (int y = 0; y < view.height; ++y)
        for (int x = 0; x < view.width; ++x)
            if (FourthByte(view, x, y) != 0)
                return true;

    const PixelView bits = mask.View();
    for (int y = 0; y < view.height; ++y)
        for (int x = 0; x < view.width; ++x)
            FourthByte(view, x, y) = MaskBit(bits, x, y) ? 0 : 255;
    return true;
}

// One channel of `color` over `dest` with weight `alpha`, rounded to nearest.
Bgra BlendChannel(Bgra color, Bgra dest, unsigned alpha, int shift)
{
    const unsigned c = (color >> shift) & 0xFF, d = (dest >> shift) & 0xFF;
    return Bgra{(c * alpha + d * (255 - alpha) + 127) / 255} << shift;
}

Bgra Blend(Bgra color, Bgra dest, unsigned alpha)
{
    return BlendChannel(color, dest, alpha, 0) | BlendChannel(color, dest, alpha, 8) |
           BlendChannel(color, dest, alpha, 16);
}

void Store(const PixelView& view, std::uint8_t* row, int x, Bgra color, NearestColor& nearest)
{
    if (view.monochrome)
        WriteIndex(view, row, x, NearestBlackOrWhite(color));
    else if (view.Indexed())
        WriteIndex(view, row, x, nearest(color));
    else
        WriteBgra(view, row, x, color & 0xFFFFFF);
}

constexpr Bgra kWhite = 0xFFFFFF;

} // namespace

HICON CreateIconIndirect(const ICONINFO* info)
{
    const BitmapObject* mask = info != nullptr ? FindBitmap(info->hbmMask) : nullptr;
    const BitmapObject* color = info != nullptr && info->hbmColor ? FindBitmap(info->hbmColor) : nullptr;
    if (mask == nullptr || (info->hbmColor && color == nullptr)) {
        Fail(EINVAL);
        return {};
    }
    const int width = mask->Width(), height = mask->Height();
    // A colour icon's images have one size; a monochrome icon's mask holds both halves.
    if (color != nullptr ? (color->Width() != width || color->Height() != height) : height < 2) {
        Fail(EINVAL);
        return {};
    }

    auto maskCopy = CopyToDevice(*mask, width, height, 1);
    if (!maskCopy)
        return {};
    IconObject icon{std::move(*maskCopy), std::nullopt, false};
    if (color != nullptr) {
        icon.color = CopyToDevice(*color, width, height, color->monochrome ? 1 : GetDisplayBitsPerPixel());
        if (!icon.color)
            return {};
        icon.alpha = SettleAlpha(*icon.color, icon.mask);
    }
    return HICON{Objects().Add(std::move(icon))};
}

bool GetIconInfo(HICON icon, ICONINFO* info)
{
    const IconObject* object = FindIcon(icon);
    if (object == nullptr || info == nullptr) {
        Fail(EINVAL);
        return false;
    }
    auto mask = CopySameLayout(object->mask, object->mask.Width(), object->mask.Height());
    std::optional<BitmapObject> color;
    if (object->color)
        color = CopySameLayout(*object->color, object->color->Width(), object->color->Height());
    if (!mask || (object->color && !color))
        return false;

    info->fIcon = true;
    info->xHotspot = 0;
    info->yHotspot = 0;
    info->hbmMask = HBITMAP{{Objects().Add(std::move(*mask))}};
    info->hbmColor = color ? HBITMAP{{Objects().Add(std::move(*color))}} : HBITMAP{};
    return true;
}

bool DestroyIcon(HICON icon)
{
    if (FindIcon(icon) == nullptr) {
        Fail(EINVAL);
        return false;
    }
    Objects().Erase(icon.id);
    return true;
}

HICON CopyImage(HICON icon, unsigned type, int width, int height, unsigned /*flags*/)
{
    const IconObject* object = FindIcon(icon);
    if (object == nullptr || type != IMAGE_ICON || width < 0 || height < 0) {
        Fail(EINVAL);
        return {};
    }
    if (width == 0)
        width = object->Width();
    if (height == 0)
        height = object->Height();
    // Stretching the two halves of a monochrome mask as one picture of twice the
    // height samples each half exactly as if it were stretched on its own.
    auto mask = CopySameLayout(object->mask, width, object->color ? height : 2 * height);
    if (!mask)
        return {};
    IconObject copy{std::move(*mask), std::nullopt, object->alpha};
    if (object->color) {
        copy.color = CopySameLayout(*object->color, width, height);
        if (!copy.color)
            return {};
    }
    return HICON{Objects().Add(std::move(copy))};
}

// DI_NORMAL: the destination is ANDed with the mask, then XORed with the colour
// image (or the lower half of a monochrome mask); a colour image with alpha is
// blended over the destination instead and the mask is not used. DI_MASK alone
// copies the mask, DI_IMAGE alone the image. Pixels whose value does not change
// are not written, so a transparent pixel leaves the destination as it was.
bool DrawIconEx(HDC dc, int x, int y, HICON icon, int width, int height, unsigned /*step*/,
                HBRUSH /*flickerFree*/, unsigned flags)
{
    const IconObject* object = FindIcon(icon);
    BitmapObject* surface = SurfaceOf(dc);
    if (object == nullptr || surface == nullptr || (flags & DI_NORMAL) == 0 || width < 0 || height < 0) {
        Fail(EINVAL);
        return false;
    }
    const int iconWidth = object->Width(), iconHeight = object->Height();
    if (width == 0)
        width = iconWidth;
    if (height == 0)
        height = iconHeight;

    const PixelView out = surface->WritableView();
    const PixelView mask = object->mask.View();
    const PixelView color = object->color ? object->color->View() : PixelView{};
    const bool useImage = (flags & DI_IMAGE) != 0;
    const bool blend = useImage && object->alpha;
    const bool useMask = (flags & DI_MASK) != 0 && !blend;
    const SpanMap columns = MapSpan(x, width, out.width, 0, iconWidth, iconWidth);
    const SpanMap rows = MapSpan(y, height, out.height, 0, iconHeight, iconHeight);
    NearestColor nearest(out.palette);

    for (std::size_t r = 0; r < rows.dest.size(); ++r) {
        const int sy = rows.source[r];
        std::uint8_t* row = out.Row(rows.dest[r]);
        for (std::size_t c = 0; c < columns.dest.size(); ++c) {
            const int sx = columns.source[c], dx = columns.dest[c];
            const Bgra dest = ReadBgra(out, row, dx) & 0xFFFFFF;
            Bgra result = dest;
            if (blend) {
                const Bgra source = ReadBgra(color, color.Row(sy), sx);
                result = Blend(source, dest, source >> 24);
            } else {
                if (useMask) {
                    const Bgra andColor = MaskBit(mask, sx, sy) ? kWhite : 0;
                    result = useImage ? (dest & andColor) : andColor;
                }
                if (useImage) {
                    const Bgra image = object->color ? ReadBgra(color, color.Row(sy), sx) & 0xFFFFFF
                                                     : (MaskBit(mask, sx, sy + iconHeight) ? kWhite : 0);
                    result = useMask ? (result ^ image) : image;
                }
            }
            if (result != dest)
                Store(out, row, dx, result, nearest);
        }
    }
    return true;
}

} // namespace platform
