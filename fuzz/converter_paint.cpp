/*
 * Runs a loaded picture through the converter's drawing path: the preview painted into a 16 x 16
 * device bitmap over white, then an icon made from that bitmap and released when it goes out of
 * scope.
 */
#include "fuzz/converter_paint.h"

#include "icon/icon_maker.h"
#include "icon/preview_painter.h"
#include "picture/white_key.h"
#include "platform/gdi.h"

#include <memory>

namespace fuzz {

void PaintLikeTheConverter(picture::TRasterBitmap& picture)
{
    constexpr int kSize = 16;
    if (picture.IsEmpty() || !picture.GetHandle()) {
        return;
    }
    const std::unique_ptr<picture::TRasterBitmap> capture = picture::TRasterBitmap::CreateDeviceBitmap(kSize, kSize);
    platform::TCanvas* const canvas = capture->GetCanvas();
    if (canvas == nullptr) {
        return;
    }
    icon::PaintPreview(canvas->Handle(), platform::RECT{0, 0, kSize, kSize}, picture, picture::kWhiteKey);
    const platform::UniqueIcon made = icon::MakeIconFromBitmap(*capture, picture::kWhiteKey);
}

} // namespace fuzz
