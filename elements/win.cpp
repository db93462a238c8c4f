/*
 * Builds and keeps the control of a windowed element: Init makes it through the subclass's
 * CreateControl and applies the stored properties, and the set points update the fields and, once
 * the control exists, the control itself. A QPointer holds the control, so a control destroyed
 * elsewhere reads as null.
 */
#include "elements/win.h"

#include "elements/link.h"
#include "picture/raster_bitmap.h"
#include "platform/gdi.h"
#include "platform/qt/window_handles.h"

#include <QColor>
#include <QFont>
#include <QFrame>
#include <QPalette>
#include <QWidget>

namespace elements {

QColor QColorOf(platform::COLORREF color)
{
    const platform::COLORREF rgb = platform::ResolveColor(color);
    // A COLORREF keeps red in its low byte, then green, then blue: 0x00FF8000 gives red 0, green
    // 128, blue 255.
    return QColor(static_cast<int>(rgb & 0xFF), static_cast<int>((rgb >> 8) & 0xFF),
                  static_cast<int>((rgb >> 16) & 0xFF));
}

THIWin::~THIWin()
{
    // The QPointer is null once the widget has been destroyed elsewhere, for instance with its
    // parent, and deleting null does nothing.
    delete control_.data();
}

void THIWin::Init(QWidget* parent)
{
    if (control_)
        return;
    QWidget* control = CreateControl(parent);
    control_ = control;
    Place(*control);
    ApplyColor(*control, Color);
    // With ParentFont the control keeps the font it takes from its parent.
    if (!ParentFont)
        ApplyFont(*control);
    if (!Hint.empty())
        control->setToolTip(QString::fromUtf8(Hint));
    if (Ctl3D)
        if (auto* frame = qobject_cast<QFrame*>(control))
            frame->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    control->setFocusPolicy(TabStop ? Qt::StrongFocus : Qt::NoFocus);
    control->setEnabled(Enabled);
    // A child shows with its parent; a top-level window is shown by whoever runs the event loop.
    if (parent != nullptr)
        control->setVisible(Visible);
}

void THIWin::ApplyColor(QWidget& control, platform::COLORREF color)
{
    QPalette palette = control.palette();
    palette.setColor(control.backgroundRole(), QColorOf(color));
    control.setPalette(palette);
    control.setAutoFillBackground(true);
}

void THIWin::ApplyFont(QWidget& control) const
{
    // Style is a bit set: 5 means bold and underlined.
    QFont font(QString::fromUtf8(Font.Name));
    font.setPointSize(Font.Size);
    font.setBold((Font.Style & 1) != 0);
    font.setItalic((Font.Style & 2) != 0);
    font.setUnderline((Font.Style & 4) != 0);
    font.setStrikeOut((Font.Style & 8) != 0);
    control.setFont(font);
    QPalette palette = control.palette();
    const QColor text = QColorOf(Font.Color);
    // The font colour goes to all three text roles, so labels, buttons and edit fields all show
    // it.
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::ButtonText, text);
    palette.setColor(QPalette::Text, text);
    control.setPalette(palette);
}

void THIWin::Place(QWidget& control)
{
    control.setGeometry(Left, Top, Width, Height);
}

void THIWin::Resize(std::int32_t width, std::int32_t height)
{
    // Callers check control_ first; before Init only the fields change.
    control_->resize(width, height);
}

void THIWin::DoSetHint(TData& value)
{
    Hint = ValueToText(value);
    if (control_)
        control_->setToolTip(QString::fromUtf8(Hint));
}

void THIWin::DoSetWidth(TData& value)
{
    Width = ValueToInt(value);
    if (control_)
        Resize(Width, Height);
}

void THIWin::DoSetHeight(TData& value)
{
    Height = ValueToInt(value);
    if (control_)
        Resize(Width, Height);
}

void THIWin::OfferWindowHandle(TData& value)
{
    // Asking for the handle with no control yet makes one as a top-level window.
    if (!control_)
        Init(nullptr);
    value = TData::Int(platform::HandleOf(control_.data()));
}

std::vector<TPoint> THIWin::Points()
{
    return {
        InputPoint("doSetHint", Route<&THIWin::DoSetHint>),
        InputPoint("doSetWidth", Route<&THIWin::DoSetWidth>),
        InputPoint("doSetHeight", Route<&THIWin::DoSetHeight>),
        ValuePoint("WindowHandle", Route<&THIWin::OfferWindowHandle>),
    };
}

} // namespace elements
