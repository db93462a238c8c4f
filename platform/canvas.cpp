#include "platform/canvas.h"

#include "platform/gdi.h"
#include "platform/gdi_scope.h"

namespace platform {

TCanvas::~TCanvas()
{
    if (dc_)
        DeleteDC(dc_);
}

void TCanvas::SetHandle(HDC dc)
{
    if (dc_ && dc_ != dc)
        DeleteDC(dc_);
    dc_ = dc;
}

void TCanvas::FillRect(const RECT& rect)
{
    const COLORREF color = (brushColor_ & 0x80000000u) ? GetSysColor(static_cast<int>(brushColor_ & 0xFF)) : brushColor_;
    const SolidBrush brush(color);
    platform::FillRect(dc_, &rect, brush);
}

} // namespace platform
