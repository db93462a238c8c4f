// The entry of the suites that make bitmaps and icons: every test is also
// checked for raster objects it leaves behind.

#include "tests/support/live_objects.h"

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    testing::UnitTest::GetInstance()->listeners().Append(new testsupport::LiveObjectCheck);
    return RUN_ALL_TESTS();
}
