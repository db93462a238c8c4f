/*
 * Spawns a program with posix_spawn, optionally collects its standard output through a pipe, then
 * reaps it with wait4 to get wall time, CPU time and peak resident memory.
 */
#include "bench/child_process.h"

#include <chrono>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace bench {

namespace {

double SecondsOf(const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; }

} // namespace

ChildRun RunChild(const std::vector<std::string>& args, bool keepOutput)
{
    // The pointers borrow the storage of `args`, which outlives the spawn; the trailing null entry
    // ends the list.
    std::vector<char*> argv;
    for (const std::string& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);

    ChildRun run;
    int pipeEnds[2] = {-1, -1};
    if (keepOutput && ::pipe(pipeEnds) != 0)
        return run;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (keepOutput) {
        // In the child, the write end becomes standard output and both original ends are closed.
        posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 1);
        posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
        posix_spawn_file_actions_addclose(&actions, pipeEnds[1]);
    } else {
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    }
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (keepOutput) {
        ::close(pipeEnds[1]);
        // The parent's write end is closed first so that read returns 0 once the child exits.
        // Draining the pipe before wait4 stops a full pipe from blocking the child.
        if (spawned == 0) {
            char buffer[4096];
            ssize_t got = 0;
            while ((got = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0)
                run.output.append(buffer, static_cast<std::size_t>(got));
        }
        ::close(pipeEnds[0]);
    }
    if (spawned != 0)
        return run;
    int status = 0;
    rusage usage{};
    ::wait4(pid, &status, 0, &usage);
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.cpuSeconds = SecondsOf(usage.ru_utime) + SecondsOf(usage.ru_stime);
    // On Linux ru_maxrss is in kilobytes, so dividing by 1024 gives MiB.
    run.peakMiB = static_cast<double>(usage.ru_maxrss) / 1024.0;
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return run;
}

} // namespace bench
