#pragma once
// Window handles: small integers that stand for the program's widgets, as the
// elements pass them along links. A handle is never reused; one whose widget
// is gone, or that was never given out, finds nothing.

#include <cstdint>

class QWidget;

namespace platform {

using HWND = std::int32_t;

// The widget's handle, given out on first use; 0 for no widget.
HWND HandleOf(QWidget* widget);
// The widget of a handle; null for 0, an unknown handle or a destroyed widget.
QWidget* WidgetOf(HWND handle);

} // namespace platform
