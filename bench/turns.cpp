/*
 * Collects timings of child processes. TakingTurns runs each command once per round for the given
 * number of rounds, so changes in load fall on all commands alike. Runs keeps every wall and CPU
 * time, the largest peak memory, and a failure flag once any run fails.
 */
#include "bench/turns.h"

#include <algorithm>
#include <cstdio>
#include <iostream>

namespace bench {

void Runs::Add(const ChildRun& run)
{
    seconds.push_back(run.seconds);
    cpuSeconds.push_back(run.cpuSeconds);
    peakMiB = std::max(peakMiB, run.peakMiB);
    ok = ok && run.ok;
}

double Runs::Median() const
{
    std::vector<double> sorted = seconds;
    std::sort(sorted.begin(), sorted.end());
    // With 11 runs this is the sixth fastest; with an even count it is the upper of the two middle
    // values.
    return sorted[sorted.size() / 2];
}

double Runs::Best() const { return *std::min_element(seconds.begin(), seconds.end()); }

double Runs::BestCpu() const { return *std::min_element(cpuSeconds.begin(), cpuSeconds.end()); }

std::vector<Runs> TakingTurns(const std::vector<std::vector<std::string>>& commands, int runs)
{
    std::vector<Runs> taken(commands.size());
    for (int i = 0; i < runs; ++i) {
        for (std::size_t c = 0; c < commands.size(); ++c) {
            taken[c].Add(RunChild(commands[c]));
        }
    }
    return taken;
}

void ReportRuns(const std::string& what, const Runs& runs)
{
    char line[200];
    std::snprintf(line, sizeof line, "  %-44s median %8.1f ms  best %8.1f ms  cpu %8.1f ms  peak RSS %6.1f MiB%s\n",
                  what.c_str(), runs.Median() * 1000.0, runs.Best() * 1000.0, runs.BestCpu() * 1000.0,
                  runs.peakMiB, runs.ok ? "" : "  (FAILED)");
    std::cout << line;
}

} // namespace bench
