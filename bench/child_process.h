#pragma once
// Running a program as a fresh child and reading what it cost: wall time, user
// plus system time, and peak resident memory, as the kernel reports them when
// the child is reaped.

#include <string>
#include <vector>

namespace bench {

struct ChildRun {
    double seconds = 0;
    double cpuSeconds = 0;
    double peakMiB = 0;
    bool ok = false;     // it ran and exited with 0
    std::string output;  // its standard output, when asked for
};

// Runs `args` (the program's path first) with its standard error dropped, and
// its standard output dropped too unless `keepOutput`.
ChildRun RunChild(const std::vector<std::string>& args, bool keepOutput = false);

} // namespace bench
