/*
 * Deleting or replacing the owned device context, and filling rectangles with a solid brush of the
 * canvas colour.
 */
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
    // Passing the context already held keeps it alive instead of deleting it.
    if (dc_ && dc_ != dc)
        DeleteDC(dc_);
    dc_ = dc;
}

void TCanvas::FillRect(const RECT& rect)
{
    platform::FillRect(dc_, &rect, SolidBrushOf(ResolveColor(brushColor_)).Get());
}

} // namespace platform
