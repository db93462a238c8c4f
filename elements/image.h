#pragma once
// THIImage, the preview: a window that shows its picture fitted into it with
// its proportions kept, on its background colour, stretched nearest-neighbour.
// It paints into a surface of its own (a device-dependent bitmap of its size)
// and shows that surface 1:1, so a capture of it reads exactly what was painted.

#include "elements/win.h"
#include "platform/gdi_scope.h"

#include <memory>

namespace picture {
class TRasterBitmap;
}

namespace elements {

// Points: input doLoad; output onClick; data link Picture; and those of every
// windowed element.
class THIImage final : public THIWin {
public:
    THIImage();
    ~THIImage() override;

    // A bitmap (through Picture when it is connected, else the incoming value)
    // is copied into the element's picture, and the preview painted at once.
    // Without NoAutoSize the window then takes the picture's size. No bitmap: nothing.
    void DoLoad(TData& value);
    // Paints the picture into the surface; the window shows it at its next paint.
    void PaintSurface();

    const char* ClassName() const override { return "THIImage"; }
    std::vector<TPoint> Points() override;

    const picture::TRasterBitmap& Picture() const { return *picture_; }

    // Loading a picture leaves the window's size alone.
    bool NoAutoSize = false;
    // Fires when the left mouse button goes down on the window.
    TEventLink onClick;
    TEventLink PictureLink;

protected:
    QWidget* CreateControl(QWidget* parent) override;
    void Place(QWidget& control) override;
    void Resize(std::int32_t width, std::int32_t height) override;

private:
    std::unique_ptr<picture::TRasterBitmap> picture_;
    platform::UniqueBrush background_;
};

} // namespace elements
