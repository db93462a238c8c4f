/*
 * Makes a window's title bar empty. The Qt title is cleared first. On X11 the native name
 * properties are then overwritten directly. On any other platform, or when there is no X11
 * connection, a zero-width space is set as the title instead.
 */
#include "platform/qt/window_title.h"

#include <QGuiApplication>
#include <QString>
#include <QWidget>

#ifdef QV_HAVE_XCB
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#endif

namespace platform {
namespace {

#ifdef QV_HAVE_XCB
xcb_atom_t Atom(xcb_connection_t* connection, const char* name)
{
    // With only_if_exists set to 0, the server creates the atom when it is missing; a failed
    // request gives XCB_ATOM_NONE.
    const xcb_intern_atom_cookie_t cookie =
        xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name);
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    const xcb_atom_t atom = reply != nullptr ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    return atom;
}

// Empties the X11 names of the window; false when this is not X11.
bool EmptyX11Names(QWidget& window)
{
    auto* x11 = qGuiApp != nullptr ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* const connection = x11 != nullptr ? x11->connection() : nullptr;
    if (connection == nullptr)
        return false;
    // Makes the native window, with the name Qt gives it.
    const auto id = static_cast<xcb_window_t>(window.winId());
    const xcb_atom_t netWmName = Atom(connection, "_NET_WM_NAME");
    const xcb_atom_t utf8 = Atom(connection, "UTF8_STRING");
    // Both names are written with zero-length data, the UTF-8 one only when both of its atoms
    // could be interned.
    if (netWmName != XCB_ATOM_NONE && utf8 != XCB_ATOM_NONE)
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, netWmName, utf8, 8, 0, nullptr);
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, 0, nullptr);
    xcb_flush(connection);
    return true;
}
#endif

} // namespace

void ShowNoTitle(QWidget& window)
{
    window.setWindowTitle(QString());
#ifdef QV_HAVE_XCB
    if (EmptyX11Names(window))
        return;
#endif
    window.setWindowTitle(QString(QChar(kNoTitle)));
}

} // namespace platform
