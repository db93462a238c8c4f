/*
 * Builds the main top-level Qt window and ties the scheme's life to it. The constructor registers
 * a start hook, so onSchemeStart fires when TSchemeState::Start runs, and closing the window stops
 * dispatch. Placement turns the outer Width x Height into a client size by subtracting the frame
 * constants.
 */
#include "elements/main_form.h"

#include "elements/link.h"
#include "elements/qt_text.h"
#include "icon/icon_resource.h"
#include "platform/gdi.h"
#include "platform/qt/bitmap_image.h"

#include <QApplication>
#include <QCloseEvent>
#include <QIcon>
#include <QWidget>

namespace elements {
namespace {

// The window always agrees to close; from then on no link delivers.
class TMainWindowWidget final : public QWidget {
public:
    TMainWindowWidget() : QWidget(nullptr, WindowFlags()) {}

    static Qt::WindowFlags WindowFlags()
    {
        // No minimise or maximise hint is set, so only the title, the system menu and the close
        // button are shown.
        return Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
               Qt::WindowCloseButtonHint;
    }

protected:
    void closeEvent(QCloseEvent* event) override
    {
        event->accept();
        // After this no link delivers, including to elements still handling events while the
        // window goes away.
        TSchemeState::Instance().Stop();
    }
};

void StartMainForm(TElement& element)
{
    // Hooks take a plain TElement; the cast holds because this routine is registered only by the
    // THIMainForm constructor, with that form itself.
    static_cast<THIMainForm&>(element).Start();
}

} // namespace

THIMainForm::THIMainForm()
{
    TSchemeState::Instance().AddStartHook(&StartMainForm, *this);
}

void THIMainForm::Start()
{
    SendNone(onSchemeStart);
}

QWidget* THIMainForm::CreateControl(QWidget* /*parent*/)
{
    auto* window = new TMainWindowWidget;
    window->setWindowTitle(ToQString(Caption));
    // When the icon does not load, the window and the application keep Qt's default icons.
    if (const platform::UniqueIcon icon = icon::LoadIconResource(IconResource)) {
        const QIcon shown(QPixmap::fromImage(platform::ImageOfIcon(icon.Get())));
        window->setWindowIcon(shown);
        QApplication::setWindowIcon(shown);
    }
    return window;
}

void THIMainForm::Place(QWidget& control)
{
    // A top-level window's position is its frame's; its size is the client area's.
    control.move(Left, Top);
    Resize(Width, Height);
}

void THIMainForm::Resize(std::int32_t width, std::int32_t height)
{
    // Example: 400 x 300 gives a 394 x 272 client area; a size smaller than the frame clamps to 0.
    const QSize client(std::max(0, width - kFrameWidth), std::max(0, height - kFrameHeight));
    // Style 3 fixes the size so the user cannot resize the window.
    if (BorderStyle == 3)
        Control()->setFixedSize(client);
    else
        Control()->resize(client);
}

std::vector<TPoint> THIMainForm::Points()
{
    return {
        OutputPoint("onSchemeStart", onSchemeStart),
        ValuePoint("WindowHandle", Route<&THIMainForm::OfferWindowHandle>),
    };
}

} // namespace elements
