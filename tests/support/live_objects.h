#pragma once
// Fails every test that ends with more raster objects alive (bitmaps, brushes,
// icons, device contexts) than it started with. The handle table stays
// reachable, so LeakSanitizer never reports a lost handle: this does.

#include <gtest/gtest.h>

#include <cstddef>

namespace testsupport {

class LiveObjectCheck : public testing::EmptyTestEventListener {
public:
    void OnTestStart(const testing::TestInfo& test) override;
    void OnTestEnd(const testing::TestInfo& test) override;

private:
    std::size_t atStart_ = 0;
};

} // namespace testsupport
