#pragma once
// THIWin, what every windowed element has in common: the control it owns,
// its place and size, colour, font, hint, and the points doSetHint,
// doSetWidth, doSetHeight and WindowHandle.

#include "elements/element.h"
#include "platform/gdi_types.h"

#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <string>

class QColor;

namespace elements {

// The font of a windowed element.
struct TFontRec {
    std::string Name = "MS Sans Serif";
    std::uint8_t Size = 8; // points
    std::uint8_t Style = 0; // bold 1, italic 2, underline 4, strike-out 8; 0 is regular
    platform::COLORREF Color = 0;
    std::uint8_t CharSet = 1; // the default character set
};

class THIWin : public TElement {
public:
    ~THIWin() override;

    // Creates the control as a child of `parent` (a top-level window for
    // null) and applies the properties below. Once only; later calls do nothing.
    void Init(QWidget* parent);
    // The control; null before Init.
    QWidget* Control() const { return control_.data(); }

    // ValueToText of the value becomes the tooltip.
    void DoSetHint(TData& value);
    // ValueToInt of the value becomes the outer width / height; the top-left corner stays.
    void DoSetWidth(TData& value);
    void DoSetHeight(TData& value);
    // The control's window handle as vkInteger; the control is made first when there is none yet.
    void OfferWindowHandle(TData& value);

    std::vector<TPoint> Points() override;

    // Applied by Init. Left, Top, Width and Height are the control's outer rectangle.
    std::int32_t Left = 0;
    std::int32_t Top = 0;
    std::int32_t Width = 0;
    std::int32_t Height = 0;
    platform::COLORREF Color = 0xFF00000F; // the button face
    TFontRec Font;
    bool ParentFont = false;
    std::string Hint;
    bool Visible = true;
    bool Enabled = true;
    // The sunken three-dimensional border.
    bool Ctl3D = false;
    // Whether the control takes part in keyboard navigation.
    bool TabStop = false;

protected:
    // Makes the element's control; Init then applies the common properties.
    virtual QWidget* CreateControl(QWidget* parent) = 0;
    // Sets the control's colour; by default the background of its background role.
    virtual void ApplyColor(QWidget& control, platform::COLORREF color);
    // Puts the control at Left, Top with the outer size Width x Height.
    virtual void Place(QWidget& control);
    // Changes the outer size; by default resizes the control.
    virtual void Resize(std::int32_t width, std::int32_t height);

private:
    void ApplyFont(QWidget& control) const;

    QPointer<QWidget> control_;
};

// The colour of a COLORREF (system colours resolved) as Qt's.
QColor QColorOf(platform::COLORREF color);

} // namespace elements
