// The wait cursor shown while the window reads a picture.

#include "elements/busy_cursor.h"

#include <gtest/gtest.h>

#include <QCursor>
#include <QGuiApplication>

#include <optional>

namespace {

// Empty when no override cursor is set at all, which keeps "none" apart from any actual shape.
std::optional<Qt::CursorShape> OverrideShape()
{
    const QCursor* cursor = QGuiApplication::overrideCursor();
    return cursor == nullptr ? std::nullopt : std::optional(cursor->shape());
}

TEST(BusyCursor, ShowsTheWaitCursorFromBeginToEnd)
{
    ASSERT_EQ(OverrideShape(), std::nullopt);
    elements::TBusyCursor busy;
    busy.Begin();
    EXPECT_EQ(OverrideShape(), Qt::WaitCursor);
    // A Begin while already busy must not push a second override: the single End that follows
    // removes it, and the extra End changes nothing.
    busy.Begin();
    busy.End();
    EXPECT_EQ(OverrideShape(), std::nullopt) << "a second Begin does not stack a second cursor";
    busy.End();
    EXPECT_EQ(OverrideShape(), std::nullopt);
}

TEST(BusyCursor, IsRestoredWhenItGoesAwayBusy)
{
    {
        // Destroyed while still busy: the destructor must remove the wait cursor that Begin set.
        elements::TBusyCursor busy;
        busy.Begin();
    }
    EXPECT_EQ(OverrideShape(), std::nullopt);
}

} // namespace
