#pragma once
// Reading the pixels of a window: the stand-in for a window's device context
// and its rectangle on the screen.

#include "platform/gdi_types.h"
#include "platform/qt/window_handles.h"

namespace platform {

// A widget that paints into a bitmap of the raster layer and shows it 1:1.
// Reading its window reads that bitmap, so a capture is exactly what was
// painted, whatever covers the window on the screen.
class TSurfaceWindow {
public:
    // A context with the surface selected, the widget's size.
    virtual HDC SurfaceDc() const = 0;

protected:
    ~TSurfaceWindow() = default;
};

// The device context of a whole window, for reading, given back when the
// scope ends. A surface window lends its surface; any other widget is grabbed
// into a device-dependent bitmap; handle 0 grabs the primary screen. An
// unknown handle gives a context without pixels (0 when none can be made).
class WindowDc {
public:
    explicit WindowDc(HWND window);
    WindowDc(const WindowDc&) = delete;
    WindowDc& operator=(const WindowDc&) = delete;
    ~WindowDc();
    operator HDC() const { return dc_; }

private:
    HDC dc_{};
    bool owned_ = false;
    HBITMAP grabbed_{};
    HGDIOBJ previous_{};
};

// The window's outer rectangle in screen coordinates (frame included for a
// top-level window); handle 0 gives the primary screen's. False, with the
// rectangle left alone, for an unknown handle.
bool GetWindowRect(HWND window, RECT* rect);

} // namespace platform
