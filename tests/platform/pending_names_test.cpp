// The stop-signal handler: a process stopped by SIGINT, SIGTERM or SIGHUP
// removes the named temporary files it had open and ends by that signal. Each
// case runs in a child process of its own, which the signal ends.

#include "platform/atomic_file.h"
#include "platform/pending_names.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using platform::TAtomicFileStream;

// Runs `body` in a child process and returns its wait status.
template <class Body>
int InChild(Body body)
{
    const pid_t pid = ::fork();
    if (pid == 0) {
        body();
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return status;
}

TEST(PendingNames, AStopRemovesOpenTemporaryFilesAndEndsByTheSignal)
{
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(signal);
        const qvtest::TempFolder folder("qv-pending-");
        const std::string old = folder.WriteFile("old.ico", {'o', 'l', 'd'});
        const int status = InChild([&] {
            platform::RemovePendingNamesOnStopSignals();
            // Several at once, as the converter's jobs have them: one replaces a file, two are new.
            TAtomicFileStream replacing(old, TAtomicFileStream::Temporary::Named);
            TAtomicFileStream fresh(folder / "new.ico", TAtomicFileStream::Temporary::Named);
            TAtomicFileStream another(folder / "other.ico", TAtomicFileStream::Temporary::Named);
            for (TAtomicFileStream* stream : {&replacing, &fresh, &another})
                stream->Write("partial", 7);
            if (fs::exists(replacing.TemporaryPath()) && fs::exists(fresh.TemporaryPath()))
                ::raise(signal);
            ::_exit(3); // not reached when the handler re-raises
        });
        ASSERT_TRUE(WIFSIGNALED(status)) << "status " << status;
        EXPECT_EQ(WTERMSIG(status), signal);
        EXPECT_EQ(folder.Snapshot(), (std::map<std::string, std::string>{{"old.ico", "old"}}));
    }
}

TEST(PendingNames, ASignalIgnoredAtTheStartStaysIgnored)
{
    const qvtest::TempFolder folder("qv-pending-");
    const int status = InChild([&] {
        std::signal(SIGHUP, SIG_IGN); // as nohup starts a program
        platform::RemovePendingNamesOnStopSignals();
        TAtomicFileStream stream(folder / "kept.ico", TAtomicFileStream::Temporary::Named);
        stream.Write("whole", 5);
        ::raise(SIGHUP);
        ::_exit(stream.Commit() ? 0 : 4);
    });
    ASSERT_TRUE(WIFEXITED(status)) << "status " << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(folder.Snapshot(), (std::map<std::string, std::string>{{"kept.ico", "whole"}}));
}

} // namespace
