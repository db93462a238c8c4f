#pragma once
// THIScreenShort: copies the pixels of a window, frame included, or of the
// whole screen, into a new bitmap of exactly that size.

#include "elements/element.h"

namespace elements {

// Points: input doCapture; data link WindowHandle; output onCapture.
class THIScreenShort final : public TElement {
public:
    // Captures the window that WindowHandle names (ReadInt, default 0; 0 is
    // the whole screen) into a new device-dependent bitmap and sends it on
    // onCapture; the bitmap lives only during that call. A window that cannot
    // be found, or whose bitmap cannot be made, gives an empty capture.
    void DoCapture(TData& value);

    const char* ClassName() const override { return "THIScreenShort"; }
    std::vector<TPoint> Points() override;

    TEventLink WindowHandle;
    TEventLink onCapture;
};

} // namespace elements
