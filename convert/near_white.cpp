/*
 * Turns a painted capture's near-white pixels into the white key, one pixel at a time.
 */
#include "convert/near_white.h"

#include "picture/white_key.h"
#include "platform/gdi_types.h"

namespace convert {

void WhitenNearWhite(picture::TRasterBitmap& capture, int tolerance)
{
    if (tolerance <= 0) {
        return; // pure white is keyed as it is
    }
    for (int y = 0; y < capture.Height(); ++y) {
        for (int x = 0; x < capture.Width(); ++x) {
            const platform::COLORREF colour = capture.ReadPixel(x, y);
            // A pixel already equal to the key needs no write, and a CLR_INVALID read is left as
            // it is.
            if (colour != picture::kWhiteKey && colour != platform::CLR_INVALID &&
                IsNearWhite(platform::GetRValue(colour), platform::GetGValue(colour), platform::GetBValue(colour),
                            tolerance)) {
                capture.WritePixel(x, y, picture::kWhiteKey);
            }
        }
    }
}

} // namespace convert
