// The layout rules every layer shares: row sizes and system colours.

#include "platform/dib_layout.h"
#include "platform/gdi.h"

#include <gtest/gtest.h>

#include <utility>

namespace {

using namespace platform;

// A row holds width times bits, rounded up to whole bytes and then to a multiple of four. For
// example, 33 one-bit pixels take 5 bytes, padded to 8. A zero width gives zero.
TEST(DibLayout, RowSizeIsPaddedToFourBytes)
{
    struct Case {
        std::int64_t width, bits, row;
    };
    const Case cases[] = {{1, 24, 4}, {33, 1, 8}, {5, 8, 8}, {32, 1, 4}, {3, 4, 4}, {9, 4, 8},
                          {3, 16, 8}, {2, 16, 4}, {3, 32, 12}, {0, 24, 0}, {1 << 28, 32, std::int64_t{1} << 30}};
    for (const Case& c : cases)
        EXPECT_EQ(RowSizeOf(c.width, c.bits), c.row) << c.width << " x " << c.bits << " bits";
    // Both refused rows would take 2^32 bytes, while 2^28 x 4 = 2^30 bytes still passes; refusal
    // is -1.
    EXPECT_EQ(RowSizeOf(std::int64_t{1} << 30, 32), -1);
    EXPECT_EQ(RowSizeOf(std::int64_t{1} << 32, 8), -1);
}

TEST(DibLayout, ResolveColorLooksUpSystemColoursOnly)
{
    const std::pair<COLORREF, COLORREF> cases[] = {
        {0x8000000F, 0xF0F0F0}, {0xFF00000F, 0xF0F0F0}, {0x80000005, 0xFFFFFF}, {0x80000008, 0x000000},
        {0x80FFFF05, 0xFFFFFF}, {0x00123456, 0x00123456}, {0x7FFFFFFF, 0x7FFFFFFF}, {0, 0}, {0x0F, 0x0F},
    };
    // Only values with the top bit set are looked up, by their low byte, since 0xFF00000F and
    // 0x80FFFF05 match 0x8000000F and 0x80000005. Any other value, 0 included, comes back
    // unchanged.
    for (auto [in, out] : cases)
        EXPECT_EQ(ResolveColor(in), out) << std::hex << in;
}

} // namespace
