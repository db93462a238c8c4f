/*
 * Hands out window handles from a process-wide table that maps each one to a guarded pointer to
 * its widget. A widget's handle is stored as a dynamic property, so asking again returns the same
 * one. The widget's destroyed signal erases its table entry, and handles come from a counter that
 * only grows.
 */
#include "platform/qt/window_handles.h"

#include <QPointer>
#include <QWidget>

#include <unordered_map>

namespace platform {
namespace {

// The process's window table, the stand-in for the system's: the GUI thread only.
struct TWindowTable {
    std::unordered_map<HWND, QPointer<QWidget>> widgets;
    HWND next = 1;
};

TWindowTable& Table()
{
    static TWindowTable table;
    return table;
}

constexpr const char* kHandleProperty = "qvWindowHandle";

} // namespace

HWND HandleOf(QWidget* widget)
{
    if (widget == nullptr)
        return 0;
    const QVariant known = widget->property(kHandleProperty);
    if (known.isValid())
        return known.toInt();
    TWindowTable& table = Table();
    const HWND handle = table.next++;
    table.widgets.emplace(handle, widget);
    widget->setProperty(kHandleProperty, handle);
    QObject::connect(widget, &QObject::destroyed, [handle] { Table().widgets.erase(handle); });
    return handle;
}

QWidget* WidgetOf(HWND handle)
{
    const auto& widgets = Table().widgets;
    const auto found = widgets.find(handle);
    return found == widgets.end() ? nullptr : found->second.data();
}

} // namespace platform
