#pragma once
// Names of unfinished files (a temporary file, a new icon's hidden name before
// it is renamed into place) listed where a signal handler can find them: a
// program stopped by SIGINT, SIGTERM or SIGHUP removes them before it ends, so
// an interrupted run leaves no litter.
//
// The list is one fixed table for the whole process, written only inside a
// TNameStretch. A stretch is short (a few system calls that make, rename or
// remove a name) and runs with the stop signals blocked in its thread; the
// handler first bars new stretches, then waits for the running ones to end,
// so it never sees a half-made entry nor misses a name made at the same time.

#include <csignal>
#include <cstddef>
#include <string>

namespace platform {

// Up to this many names are listed at once; a name that finds no room is made
// unlisted (it works, but a stop then leaves it behind).
inline constexpr std::size_t kPendingNameSlots = 512;

class TNameStretch {
public:
    // A stretch begun once a stop has begun never starts: the thread waits
    // there for the signal to end the program, making and reporting nothing more.
    TNameStretch();
    ~TNameStretch();
    TNameStretch(const TNameStretch&) = delete;
    TNameStretch& operator=(const TNameStretch&) = delete;

    // Lists `path`; returns its slot, or -1 when there is no room or it is too long.
    int List(const std::string& path);
    // Takes the name of `slot` off the list (-1 is ignored).
    void Unlist(int slot);

private:
    sigset_t saved_{};
};

// Installs the handler for SIGINT, SIGTERM and SIGHUP: it removes every listed
// name, then restores the signal's default action and raises it again, so the
// program ends as that signal would have ended it. A signal the program was
// started with ignored (nohup) stays ignored.
void RemovePendingNamesOnStopSignals();

} // namespace platform
