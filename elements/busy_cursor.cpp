#include "elements/busy_cursor.h"

#include <QCursor>
#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>

#if QT_CONFIG(xcb)
#include <xcb/xcb.h>
#endif

namespace elements {
namespace {

// Sends what Qt queued for the display server without processing any event:
// the cursor change reaches the screen now, not after the work.
void FlushDisplay()
{
#if QT_CONFIG(xcb)
    // Platforms without a display connection of their own (offscreen) answer with none.
    const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (xcb_connection_t* connection = x11 != nullptr ? x11->connection() : nullptr)
        xcb_flush(connection);
#endif
}

} // namespace

TBusyCursor::~TBusyCursor()
{
    if (shown_)
        End();
}

void TBusyCursor::Begin()
{
    if (shown_ || qGuiApp == nullptr)
        return;
    QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    shown_ = true;
    FlushDisplay();
}

void TBusyCursor::End()
{
    if (!shown_)
        return;
    QGuiApplication::restoreOverrideCursor();
    shown_ = false;
    FlushDisplay();
}

} // namespace elements
