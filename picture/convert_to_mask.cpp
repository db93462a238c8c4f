#include "picture/raster_bitmap.h"

#include "platform/gdi.h"
#include "platform/gdi_scope.h"

#include <utility>

namespace picture {

using namespace platform;

void TRasterBitmap::ConvertToMask(COLORREF color)
{
    const HBITMAP source = GetHandle();
    if (!source)
        return;
    UniqueBitmap mask(CreateBitmap(width_, height_, 1, 1, nullptr));
    if (!mask)
        return;
    {
        const MemoryDc maskDc;
        const Selection maskSelection(maskDc, mask.Get());
        RunDetachAction();
        const MemoryDc sourceDc;
        const Selection sourceSelection(sourceDc, source);
        // Copying colour into monochrome turns the pixels equal to the source
        // context's background colour into 1 and all others into 0.
        const COLORREF previous = SetBkColor(sourceDc, ResolveColor(color));
        BitBlt(maskDc, 0, 0, width_, height_, sourceDc, 0, 0, SRCCOPY);
        SetBkColor(sourceDc, previous);
    }
    ReplaceStorage(storage::Device{std::move(mask)});
    kind_ = bkDevice;
}

} // namespace picture
