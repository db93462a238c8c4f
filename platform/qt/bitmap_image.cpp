#include "platform/qt/bitmap_image.h"

#include "platform/dib_layout.h"
#include "platform/gdi.h"
#include "platform/gdi_scope.h"

#include <QImage>

namespace platform {
namespace {

// A top-down 32-bit BGRX layout, the same bytes as QImage::Format_RGB32 in memory.
BITMAPINFO TopDown32(int width, int height)
{
    BITMAPINFO info{};
    info.bmiHeader = DibHeader(width, -height, 32);
    return info;
}

} // namespace

QImage ImageOfBitmap(HBITMAP bitmap)
{
    BITMAP described{};
    if (GetObject(bitmap, &described) == 0 || described.bmWidth <= 0 || described.bmHeight <= 0)
        return {};
    QImage image(described.bmWidth, described.bmHeight, QImage::Format_RGB32);
    BITMAPINFO info = TopDown32(described.bmWidth, described.bmHeight);
    const ScreenDc screen;
    // QImage rows are 32-bit aligned like DIB rows, so the block can be read in one go.
    if (GetDIBits(screen, bitmap, 0, static_cast<unsigned>(described.bmHeight), image.bits(), &info,
                  DIB_RGB_COLORS) == 0)
        return {};
    return image;
}

HBITMAP DeviceBitmapOfImage(const QImage& image)
{
    const QImage pixels = image.convertToFormat(QImage::Format_RGB32);
    const ScreenDc screen;
    const HBITMAP bitmap = CreateCompatibleBitmap(screen, pixels.width(), pixels.height());
    if (!bitmap || pixels.isNull())
        return bitmap;
    const BITMAPINFO info = TopDown32(pixels.width(), pixels.height());
    SetDIBits(screen, bitmap, 0, static_cast<unsigned>(pixels.height()), pixels.constBits(), &info, DIB_RGB_COLORS);
    return bitmap;
}

QImage ImageOfIcon(HICON icon)
{
    ICONINFO info{};
    if (!GetIconInfo(icon, &info))
        return {};
    const QImage mask = ImageOfBitmap(info.hbmMask);
    // A monochrome icon keeps its picture in the lower half of a double-height mask.
    const QImage color = info.hbmColor ? ImageOfBitmap(info.hbmColor) : mask.copy(0, mask.height() / 2, mask.width(), mask.height() / 2);
    DeleteObject(info.hbmMask);
    if (info.hbmColor)
        DeleteObject(info.hbmColor);
    if (color.isNull() || mask.isNull())
        return {};
    QImage image = color.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        const auto* maskRow = reinterpret_cast<const QRgb*>(mask.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if ((maskRow[x] & 0xFFFFFF) != 0)
                row[x] = 0;
    }
    return image;
}

} // namespace platform
