// The window's tests run on Qt's offscreen platform unless told otherwise,
// and each also fails when it leaves raster objects behind.

#include "tests/support/live_objects.h"

#include <gtest/gtest.h>

#include <QApplication>

#include <cstdlib>

namespace guitest {
// window_tools_test: the window tools centring a window on the configured screen.
int RunCentringProbe();
} // namespace guitest

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // Fonts are measured at 96 dots per inch, as on the original system.
    setenv("QT_FONT_DPI", "96", 1);
    QApplication application(argc, argv);
    // A run of this program by the centring test, on a screen of its choosing.
    if (std::getenv("QV_CENTRING_PROBE") != nullptr)
        return guitest::RunCentringProbe();
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new testsupport::LiveObjectCheck);
    return RUN_ALL_TESTS();
}
