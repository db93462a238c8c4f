// The window tools: centring, stay on top, and dragging by the preview.

#include "tests/app/gui_harness.h"

#include "tests/elements/harness/scheme_harness.h"
#include "tests/support/temp_folder.h"

#include "app/tools_scheme.h"
#include "elements/data.h"
#include "elements/multi_element.h"
#include "elements/window_tools.h"
#include "platform/qt/window_handles.h"

#include <QApplication>
#include <QCheckBox>
#include <QCursor>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using guitest::MainScheme;

std::unique_ptr<elements::TSubScheme> BuildTools(elements::THIMultiElement& container)
{
    return std::make_unique<app::TClassMultiElement_8B54000>(container);
}

std::string Quoted(const std::string& text)
{
    std::string quoted = "'";
    for (char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// Where centring puts a window whose outer size is 440 x 185, centred by the
// window tools' own start tick (CentreTool.doCentre, which asks SizeTool, then
// PosTool.doSetTop and doSetLeft) on a primary screen of the given size; halves
// go to the even neighbour. Each screen is a run of this program on Qt's
// offscreen platform configured with that one screen, and without window frames,
// so that the outer size is the window's own.
TEST(Centring, TheToolsPutA440By185WindowWhereThePartsTableSays)
{
    struct Case {
        int screenWidth, screenHeight;
        int left, top;
    };
    const qvtest::TempFolder folder("qv-centring");
    for (const Case& c : {Case{800, 600, 180, 208}, Case{640, 480, 100, 148}, Case{800, 602, 180, 208}}) {
        SCOPED_TRACE(std::to_string(c.screenWidth) + " x " + std::to_string(c.screenHeight));
        const std::string config = folder.WriteFile(
            "screen.json", [&] {
                const std::string json = "{\"windowFrameMargins\": false, \"screens\": [{\"name\": \"probe\", "
                                         "\"x\": 0, \"y\": 0, \"width\": " + std::to_string(c.screenWidth) +
                                         ", \"height\": " + std::to_string(c.screenHeight) +
                                         ", \"logicalDpi\": 96, \"logicalBaseDpi\": 96, \"dpr\": 1}]}";
                return std::vector<std::uint8_t>(json.begin(), json.end());
            }());
        const std::string command = "QT_QPA_PLATFORM=" + Quoted("offscreen:configfile=" + config) +
                                    " QV_CENTRING_PROBE=1 " + Quoted(fs::read_symlink("/proc/self/exe").string()) +
                                    " 2>/dev/null";
        FILE* pipe = ::popen(command.c_str(), "r");
        ASSERT_NE(pipe, nullptr);
        std::string output;
        char buffer[256];
        std::size_t got;
        while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
            output.append(buffer, got);
        // Only what it printed counts: under a leak checker its exit status may tell of Qt's own allocations.
        const int status = ::pclose(pipe);
        std::istringstream seen(output);
        int screenWidth = 0, screenHeight = 0, left = 0, top = 0;
        ASSERT_TRUE(seen >> screenWidth >> screenHeight >> left >> top) << "status " << status << ": " << output;
        EXPECT_EQ(screenWidth, c.screenWidth);
        EXPECT_EQ(screenHeight, c.screenHeight);
        EXPECT_EQ(left, c.left);
        EXPECT_EQ(top, c.top);
    }
}

TEST_F(MainScheme, TheWindowIsCentredOnceAtStart)
{
    // Where the table's rule puts it on this screen, halves to the even neighbour.
    const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
    const QRect frame = window->frameGeometry();
    const auto even = [](double value) { return static_cast<int>(std::nearbyint(value)); };
    EXPECT_EQ(frame.topLeft(), QPoint(even(screen.width() / 2.0 - frame.width() / 2.0),
                                      even(screen.height() / 2.0 - frame.height() / 2.0)));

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

namespace guitest {

// A window of 440 x 185 shown off screen, the window tools' sub-scheme built
// around it and started; once the start tick has centred it, prints the
// primary screen's size and the window's outer top-left corner.
int RunCentringProbe()
{
    QWidget window;
    window.setFixedSize(440, 185);
    window.move(-2000, -2000);
    window.show();
    schemetest::SchemeHarness h;
    auto& tools = h.Add<elements::THIMultiElement>(1);
    auto& handle = h.Answer(elements::TData::Int(platform::HandleOf(&window)));
    h.Connect(tools, "Data1", handle, "Value");
    tools.SetCreator(&BuildTools);
    h.Start();
    if (!RunUntil([&] { return window.frameGeometry().topLeft() != QPoint(-2000, -2000); }))
        return 1;
    RunFor(50);
    const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
    const QRect frame = window.frameGeometry();
    if (frame.size() != QSize(440, 185))
        return 2;
    std::printf("%d %d %d %d\n", screen.width(), screen.height(), frame.left(), frame.top());
    return 0;
}

} // namespace guitest
