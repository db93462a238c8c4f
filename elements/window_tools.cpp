/*
 * Carries out the window tool elements on Qt widgets: each looks up its target through WindowOf,
 * which maps the integer from a link to a widget, and then moves, measures, raises or lets the
 * user drag it. Dragging first asks the window system for a move and only otherwise uses
 * TMouseFollower, an application-wide event filter that moves the window with the mouse until the
 * left button is up.
 */
#include "elements/window_tools.h"

#include "elements/link.h"
#include "platform/qt/window_handles.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QScreen>
#include <QWidget>
#include <QWindow>

namespace elements {
namespace {

QWidget* WindowOf(TData& value, const TEventLink& link)
{
    // Null when the integer names no widget; callers then do nothing or offer 0.
    return platform::WidgetOf(ReadInt(value, link, 0));
}

// The stand-in drag where the window system will not move the window: while
// the left button is held, the window keeps its offset from the mouse.
class TMouseFollower final : public QObject {
public:
    void Follow(QWidget* window)
    {
        window_ = window;
        // The offset is taken once: with the window at (100, 50) and the cursor at (130, 60) it is
        // (30, 10), and later moves put the window at the cursor minus that.
        offset_ = QCursor::pos() - window->pos();
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::MouseMove && window_ != nullptr) {
            // A move with the left button up ends the drag just as a release does.
            if ((static_cast<QMouseEvent*>(event)->buttons() & Qt::LeftButton) != 0)
                window_->move(QCursor::pos() - offset_);
            else
                Stop();
        } else if (event->type() == QEvent::MouseButtonRelease) {
            Stop();
        }
        // The base filter passes every event on, so the widgets still get the mouse.
        return QObject::eventFilter(watched, event);
    }

private:
    void Stop()
    {
        qApp->removeEventFilter(this);
        window_ = nullptr;
    }

    QPointer<QWidget> window_;
    QPoint offset_;
};

} // namespace

// ---- THIFormToCenter ----

TCentredOrigin CentredOrigin(std::uint16_t screenWidth, std::uint16_t screenHeight, std::int32_t width,
                             std::int32_t height)
{
    // Screen 1920 x 1080, window 801 x 600: left 960 - 400.5 = 559.5, top 540 - 300 = 240; the
    // halves are taken separately, so odd sizes give .5.
    return {screenWidth / 2.0 - width / 2.0, screenHeight / 2.0 - height / 2.0};
}

void THIFormToCenter::DoCentre(TData& value)
{
    QScreen* screen = QGuiApplication::primaryScreen();
    const QSize size = screen != nullptr ? screen->geometry().size() : QSize();
    const std::int32_t width = ReadInt(value, WidthLink, DefaultWidth);
    const std::int32_t height = ReadInt(value, HeightLink, DefaultHeight);
    const TCentredOrigin origin = CentredOrigin(static_cast<std::uint16_t>(size.width()),
                                                static_cast<std::uint16_t>(size.height()), width, height);
    SendReal(onTop, origin.Top);
    SendReal(onLeft, origin.Left);
}

std::vector<TPoint> THIFormToCenter::Points()
{
    return {
        InputPoint("doCentre", Route<&THIFormToCenter::DoCentre>),
        DataLinkPoint("Width", WidthLink),
        DataLinkPoint("Height", HeightLink),
        OutputPoint("onTop", onTop),
        OutputPoint("onLeft", onLeft),
    };
}

// ---- THIPosWindow ----

void THIPosWindow::DoSetLeft(TData& value)
{
    // A fresh value asks the Window link, so the incoming value stays the coordinate.
    TData asked;
    QWidget* window = WindowOf(asked, Window);
    const std::int32_t left = ReadInt(value, {});
    if (window != nullptr)
        window->move(left, window->pos().y());
}

void THIPosWindow::DoSetTop(TData& value)
{
    TData asked;
    QWidget* window = WindowOf(asked, Window);
    const std::int32_t top = ReadInt(value, {});
    if (window != nullptr)
        window->move(window->pos().x(), top);
}

std::vector<TPoint> THIPosWindow::Points()
{
    return {
        InputPoint("doSetLeft", Route<&THIPosWindow::DoSetLeft>),
        InputPoint("doSetTop", Route<&THIPosWindow::DoSetTop>),
        DataLinkPoint("Window", Window),
    };
}

// ---- THISizeWindow ----

void THISizeWindow::OfferWidth(TData& value)
{
    TData asked;
    const QWidget* window = WindowOf(asked, Window);
    // frameGeometry includes the window frame; no window gives 0.
    value = TData::Int(window != nullptr ? window->frameGeometry().width() : 0);
}

void THISizeWindow::OfferHeight(TData& value)
{
    TData asked;
    const QWidget* window = WindowOf(asked, Window);
    value = TData::Int(window != nullptr ? window->frameGeometry().height() : 0);
}

std::vector<TPoint> THISizeWindow::Points()
{
    return {
        ValuePoint("Width", Route<&THISizeWindow::OfferWidth>),
        ValuePoint("Height", Route<&THISizeWindow::OfferHeight>),
        DataLinkPoint("Window", Window),
    };
}

// ---- THIMoveWindow ----

THIMoveWindow::THIMoveWindow() : follower_(std::make_unique<TMouseFollower>()) {}

THIMoveWindow::~THIMoveWindow() = default;

void THIMoveWindow::DoDrag(TData& value)
{
    // The window is read with the incoming value itself rather than with a fresh one.
    QWidget* window = WindowOf(value, Window);
    if (window == nullptr)
        return;
    // A child control's handle drags its whole top-level window.
    window = window->window();
    // A widget still holding the mouse grab gives it up so the move gets the button.
    if (QWidget* grabber = QWidget::mouseGrabber())
        grabber->releaseMouse();
    QWindow* handle = window->windowHandle();
    // startSystemMove returns false where the platform cannot do it; the follower then moves the
    // window.
    if (handle != nullptr && handle->startSystemMove())
        return;
    static_cast<TMouseFollower*>(follower_.get())->Follow(window);
}

std::vector<TPoint> THIMoveWindow::Points()
{
    return {
        InputPoint("doDrag", Route<&THIMoveWindow::DoDrag>),
        DataLinkPoint("Window", Window),
    };
}

// ---- THIWinTools ----

void THIWinTools::DoStayOnTop(TData& value)
{
    // Only an integer 0 turns the layer off; a real 0 or any text turns it on.
    const bool onTop = !(value.Kind() == vkInteger && value.IntValue == 0);
    TData asked;
    QWidget* window = WindowOf(asked, Window);
    if (window == nullptr)
        return;
    // The flags are touched only when they differ, so repeated calls just raise and activate.
    if (window->windowFlags().testFlag(Qt::WindowStaysOnTopHint) != onTop) {
        const bool shown = window->isVisible();
        const QPoint position = window->pos();
        // Changing a window's flags hides it; it comes back where it was.
        window->setWindowFlag(Qt::WindowStaysOnTopHint, onTop);
        window->move(position);
        if (shown)
            window->show();
    }
    window->raise();
    window->activateWindow();
}

std::vector<TPoint> THIWinTools::Points()
{
    return {
        InputPoint("doStayOnTop", Route<&THIWinTools::DoStayOnTop>),
        DataLinkPoint("Window", Window),
    };
}

} // namespace elements
