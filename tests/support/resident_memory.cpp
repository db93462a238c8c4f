#include "tests/support/resident_memory.h"

#include <fstream>

#include <unistd.h>

namespace qvtest {

std::int64_t ResidentBytes()
{
    // /proc/self/statm: total size, then resident size, in pages.
    std::ifstream statm("/proc/self/statm");
    std::int64_t size = 0;
    std::int64_t resident = 0;
    statm >> size >> resident;
    return resident * ::sysconf(_SC_PAGESIZE);
}

} // namespace qvtest
