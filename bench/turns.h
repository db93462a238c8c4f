#pragma once
// Programs timed in turns: each command run as a fresh child, the commands
// taking turns run by run, so a burst of load elsewhere on the machine falls
// on all of them rather than on whichever happened to run then.

#include <string>
#include <vector>

#include "bench/child_process.h"

namespace bench {

// The runs of one command.
struct Runs {
    std::vector<double> seconds;
    std::vector<double> cpuSeconds; // user + system time
    double peakMiB = 0;             // largest peak resident memory of the runs
    bool ok = true;                 // every run exited with 0

    void Add(const ChildRun& run);
    double Median() const;
    double Best() const;
    double BestCpu() const;
};

// Each command (the program's path first) run `runs` times, the commands
// taking turns.
std::vector<Runs> TakingTurns(const std::vector<std::vector<std::string>>& commands, int runs);

// One line: median, best, best CPU time and peak memory under the name `what`.
void ReportRuns(const std::string& what, const Runs& runs);

} // namespace bench
