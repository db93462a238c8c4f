#include "elements/screen_short.h"

#include "elements/link.h"
#include "picture/raster_bitmap.h"
#include "platform/gdi.h"
#include "platform/qt/window_dc.h"

namespace elements {

void THIScreenShort::DoCapture(TData& value)
{
    const platform::HWND window = ReadInt(value, WindowHandle, 0);
    platform::RECT rect{};
    const bool found = platform::GetWindowRect(window, &rect);
    const std::int32_t width = found ? rect.right - rect.left : 0;
    const std::int32_t height = found ? rect.bottom - rect.top : 0;

    // A bitmap that cannot be made (too large, no memory) is empty and has no
    // canvas: the capture is then sent empty.
    const auto capture = picture::TRasterBitmap::CreateDeviceBitmap(width, height);
    if (platform::TCanvas* const canvas = capture->GetCanvas()) {
        const platform::WindowDc source(window);
        platform::BitBlt(canvas->Handle(), 0, 0, width, height, source, 0, 0, platform::SRCCOPY);
    }
    SendBitmap(onCapture, capture.get());
}

std::vector<TPoint> THIScreenShort::Points()
{
    return {
        InputPoint("doCapture", Route<&THIScreenShort::DoCapture>),
        DataLinkPoint("WindowHandle", WindowHandle),
        OutputPoint("onCapture", onCapture),
    };
}

} // namespace elements
