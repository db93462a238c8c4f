#pragma once
// The toolkit's canvas: a device context with a brush colour. It owns its
// device context and deletes it when it is destroyed.

#include "platform/gdi_types.h"

namespace platform {

class TCanvas {
public:
    TCanvas() = default;
    TCanvas(const TCanvas&) = delete;
    TCanvas& operator=(const TCanvas&) = delete;
    ~TCanvas();

    HDC Handle() const { return dc_; }
    // Takes ownership of `dc`; a previous context is deleted.
    void SetHandle(HDC dc);

    COLORREF BrushColor() const { return brushColor_; }
    void SetBrushColor(COLORREF color) { brushColor_ = color; }
    // Fills the rectangle with a solid brush of the brush colour (system colours resolved).
    void FillRect(const RECT& rect);

private:
    HDC dc_{};
    COLORREF brushColor_ = 0xFFFFFF;
};

} // namespace platform
