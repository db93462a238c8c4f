/*
 * Gives code that reads a window's pixels a device context to read from. A surface window lends
 * the context it already paints into. Any other handle gets a fresh memory context with a
 * device-dependent bitmap, made from a Qt grab, selected into it. WindowDc owns that context and
 * bitmap only in this second case. GetWindowRect turns a widget's or the primary screen's geometry
 * into a RECT whose right and bottom are one past the last pixel, so a 100 x 50 widget at (10, 20)
 * gives {10, 20, 110, 70}.
 */
#include "platform/qt/window_dc.h"

#include "platform/gdi.h"
#include "platform/qt/bitmap_image.h"

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QWidget>

namespace platform {
namespace {

QImage GrabOf(HWND window)
{
    if (window == 0) {
        QScreen* screen = QGuiApplication::primaryScreen();
        if (screen == nullptr)
            return {};
        QImage grabbed = screen->grabWindow(0).toImage();
        // A platform that cannot grab gives nothing; the capture is then black at the screen's size.
        if (grabbed.isNull()) {
            grabbed = QImage(screen->geometry().size(), QImage::Format_RGB32);
            grabbed.fill(Qt::black);
        }
        return grabbed;
    }
    QWidget* widget = WidgetOf(window);
    return widget == nullptr ? QImage{} : widget->grab().toImage();
}

} // namespace

WindowDc::WindowDc(HWND window)
{
    if (auto* surface = dynamic_cast<const TSurfaceWindow*>(WidgetOf(window)); surface != nullptr) {
        dc_ = surface->SurfaceDc();
        return;
    }
    // From here on the context is owned and deleted by the destructor, even when the grab fails
    // and it keeps no bitmap.
    dc_ = CreateCompatibleDC({});
    owned_ = true;
    const QImage grabbed = GrabOf(window);
    if (grabbed.isNull())
        return;
    grabbed_ = DeviceBitmapOfImage(grabbed);
    previous_ = SelectObject(dc_, grabbed_);
}

WindowDc::~WindowDc()
{
    if (!owned_)
        return;
    if (previous_)
        SelectObject(dc_, previous_);
    DeleteDC(dc_);
    if (grabbed_)
        DeleteObject(grabbed_);
}

bool GetWindowRect(HWND window, RECT* rect)
{
    QRect outer;
    if (window == 0) {
        QScreen* screen = QGuiApplication::primaryScreen();
        if (screen == nullptr)
            return false;
        outer = screen->geometry();
    } else {
        QWidget* widget = WidgetOf(window);
        if (widget == nullptr)
            return false;
        outer = widget->isWindow() ? widget->frameGeometry()
                                   : QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size());
    }
    *rect = RECT{outer.left(), outer.top(), outer.left() + outer.width(), outer.top() + outer.height()};
    return true;
}

} // namespace platform
