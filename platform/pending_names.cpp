#include "platform/pending_names.h"

#include <array>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <ctime>

#include <pthread.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};

enum SlotState : unsigned char { kFree, kFilling, kListed };

// The state of what a handler may touch: lock-free atomics and plain bytes
// that are complete before their slot reads kListed.
static_assert(std::atomic<unsigned char>::is_always_lock_free && std::atomic<int>::is_always_lock_free);
std::array<std::atomic<unsigned char>, kPendingNameSlots> slotStates{};
char slotPaths[kPendingNameSlots][PATH_MAX];
// Threads inside a stretch, and whether a stop has begun.
std::atomic<int> busy{0};
std::atomic<bool> stopping{false};

sigset_t StopSignalSet()
{
    sigset_t set;
    sigemptyset(&set);
    for (const int signal : kStopSignals) {
        sigaddset(&set, signal);
    }
    return set;
}

void OnStopSignal(int signal)
{
    const int savedErrno = errno;
    stopping.store(true);
    // A stretch is a few system calls; wait for those running to list or unlist their names.
    const timespec pause{0, 100'000};
    while (busy.load() != 0) {
        nanosleep(&pause, nullptr);
    }
    for (std::size_t i = 0; i < kPendingNameSlots; ++i) {
        if (slotStates[i].load() == kListed) {
            unlink(slotPaths[i]);
        }
    }
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    sigaction(signal, &fallback, nullptr);
    // Blocked until the handler returns, then delivered with its default action.
    raise(signal);
    errno = savedErrno;
}

} // namespace

TNameStretch::TNameStretch()
{
    const sigset_t set = StopSignalSet();
    pthread_sigmask(SIG_BLOCK, &set, &saved_);
    busy.fetch_add(1);
    if (stopping.load()) {
        busy.fetch_sub(1);
        pthread_sigmask(SIG_SETMASK, &saved_, nullptr);
        for (;;) {
            pause(); // the handler is cleaning up and ends the program
        }
    }
}

TNameStretch::~TNameStretch()
{
    busy.fetch_sub(1);
    pthread_sigmask(SIG_SETMASK, &saved_, nullptr);
}

int TNameStretch::List(const std::string& path)
{
    if (path.size() >= PATH_MAX) {
        return -1;
    }
    for (std::size_t i = 0; i < kPendingNameSlots; ++i) {
        unsigned char expected = kFree;
        if (slotStates[i].compare_exchange_strong(expected, kFilling)) {
            std::memcpy(slotPaths[i], path.c_str(), path.size() + 1);
            slotStates[i].store(kListed);
            return static_cast<int>(i);
        }
    }
    return -1;
}

void TNameStretch::Unlist(int slot)
{
    if (slot >= 0 && static_cast<std::size_t>(slot) < kPendingNameSlots) {
        slotStates[static_cast<std::size_t>(slot)].store(kFree);
    }
}

void RemovePendingNamesOnStopSignals()
{
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    // One stop at a time: a second signal waits until the first has cleaned up.
    action.sa_mask = StopSignalSet();
    for (const int signal : kStopSignals) {
        struct sigaction previous {};
        if (sigaction(signal, nullptr, &previous) == 0 && previous.sa_handler == SIG_IGN) {
            continue;
        }
        sigaction(signal, &action, nullptr);
    }
}

} // namespace platform
