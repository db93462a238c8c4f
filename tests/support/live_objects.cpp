/*
 * Records the platform's live raster object count as each test starts, and expects the same count
 * when it ends.
 */
#include "tests/support/live_objects.h"

#include "platform/gdi.h"

namespace testsupport {

void LiveObjectCheck::OnTestStart(const testing::TestInfo& /*test*/) { atStart_ = platform::LiveObjectCount(); }

void LiveObjectCheck::OnTestEnd(const testing::TestInfo& /*test*/)
{
    EXPECT_EQ(platform::LiveObjectCount(), atStart_)
        << "raster objects (bitmaps, brushes, icons, device contexts) left behind";
}

} // namespace testsupport
