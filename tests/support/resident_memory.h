#pragma once
// How much memory this process has touched, for tests that bound what a
// small hostile file may cost.

#include <cstdint>

namespace qvtest {

// Bytes of this process's memory that are in RAM now: the pages it wrote to.
// Memory allocated but never written (a calloc'd block) does not count.
std::int64_t ResidentBytes();

} // namespace qvtest
