// The window tools: centring, stay on top, and dragging by the preview.

#include "tests/app/gui_harness.h"

#include "elements/data.h"
#include "elements/window_tools.h"

#include <QApplication>
#include <QCheckBox>
#include <QCursor>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>

namespace {

using guitest::MainScheme;

TEST(Centring, HalvesGoToTheEvenNeighbour)
{
    struct Case {
        std::uint16_t screenWidth, screenHeight;
        int left, top;
    };
    for (const Case& c : {Case{800, 600, 180, 208}, Case{640, 480, 100, 148}, Case{800, 602, 180, 208}}) {
        const elements::TCentredOrigin origin = elements::CentredOrigin(c.screenWidth, c.screenHeight, 440, 185);
        EXPECT_EQ(elements::ValueToInt(elements::TData::Real(origin.Left)), c.left) << c.screenWidth;
        EXPECT_EQ(elements::ValueToInt(elements::TData::Real(origin.Top)), c.top) << c.screenHeight;
    }
}

TEST_F(MainScheme, TheWindowIsCentredOnceAtStart)
{
    const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
    const QRect frame = window->frameGeometry();
    const elements::TCentredOrigin origin = elements::CentredOrigin(
        static_cast<std::uint16_t>(screen.width()), static_cast<std::uint16_t>(screen.height()), frame.width(),
        frame.height());
    EXPECT_EQ(frame.topLeft(), QPoint(elements::ValueToInt(elements::TData::Real(origin.Left)),
                                      elements::ValueToInt(elements::TData::Real(origin.Top))));

    window->move(5, 5);
    guitest::RunFor(50);
    EXPECT_EQ(window->pos(), QPoint(5, 5));
}

TEST_F(MainScheme, TheOnTopBoxTakesTheWindowOffTheTopAndBackWhereItWas)
{
    auto* box = static_cast<QCheckBox*>(scheme->OnTopBox->Control());
    const QPoint position = window->pos();
    box->click();
    EXPECT_FALSE(window->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->pos(), position);
    box->click();
    EXPECT_TRUE(window->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_EQ(window->pos(), position);
}

TEST_F(MainScheme, TheWindowFollowsTheMouseDraggedFromThePreview)
{
    QWidget* preview = scheme->PreviewImage->Control();
    const QPoint start = preview->mapToGlobal(QPoint(10, 10));
    QCursor::setPos(start);
    const QPoint before = window->pos();
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(10, 10), QPointF(start), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(preview, &press);

    const QPoint moved = start + QPoint(30, 20);
    QCursor::setPos(moved);
    QMouseEvent move(QEvent::MouseMove, QPointF(preview->mapFromGlobal(moved)), QPointF(moved), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(preview, &move);
    EXPECT_EQ(window->pos(), before + QPoint(30, 20));

    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(40, 30), QPointF(moved), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(preview, &release);
    QCursor::setPos(moved + QPoint(50, 50));
    QMouseEvent later(QEvent::MouseMove, QPointF(90, 80), QPointF(moved + QPoint(50, 50)), Qt::NoButton,
                      Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(preview, &later);
    EXPECT_EQ(window->pos(), before + QPoint(30, 20));
}

} // namespace
