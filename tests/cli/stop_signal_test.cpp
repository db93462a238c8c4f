// The built converter stopped by SIGINT, SIGTERM or SIGHUP at random moments
// of a batch: it ends by that signal, and leaves only whole new icons and the
// old icons it had not yet replaced, never a temporary file.

#include "tests/cli/program_run.h"
#include "tests/support/file_contents.h"
#include "tests/support/jpeg_fixtures.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <sys/wait.h>

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;
using Clock = std::chrono::steady_clock;

using qvtest::FilesIn;

TEST(ConverterStoppedBySignal, LeavesWholeIconsOrOldOnesAndEndsByTheSignal)
{
    const qvtest::TempFolder folder("qv-stop-");
    std::vector<std::string> pictures;
    for (int i = 0; i < 8; ++i) {
        pictures.push_back(folder.WriteFile("p" + std::to_string(i) + ".jpg",
                                            testsupport::MakeJpeg({.width = 900 + 10 * i, .height = 700})));
    }
    // Half the icons exist before the run: those are replaced, the others are new.
    std::map<std::string, Bytes> old;
    for (int i = 0; i < 8; i += 2)
        old["p" + std::to_string(i) + ".ico"] = Bytes{'o', 'l', 'd', static_cast<std::uint8_t>(i)};

    const auto arguments = [&](const fs::path& out) {
        std::vector<std::string> all = {"-q", "-j", "2", "-s", "256", "-s", "128", "-s", "48", "-d", out.string()};
        all.insert(all.end(), pictures.begin(), pictures.end());
        return all;
    };
    const Clock::time_point start = Clock::now();
    const clitest::ProgramRun reference = clitest::RunConverter(arguments(folder.path() / "reference"));
    const auto runTime = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start);
    ASSERT_EQ(reference.exitCode, 0) << reference.err;
    const std::map<std::string, Bytes> whole = FilesIn(folder.path() / "reference");
    ASSERT_EQ(whole.size(), pictures.size());

    std::mt19937 random(20261213); // fixed: a failure can be replayed
    std::uniform_int_distribution<long> moment(0, runTime.count() * 11 / 10);
    const int signals[] = {SIGINT, SIGTERM, SIGHUP};
    // Enough rounds to hit every step of a save many times, within a bounded time.
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(40);
    int rounds = 0, stopped = 0;
    for (; rounds < 60 && Clock::now() < deadline; ++rounds) {
        const int signal = signals[rounds % 3];
        SCOPED_TRACE("round " + std::to_string(rounds) + ", signal " + std::to_string(signal));
        const fs::path out = folder.path() / ("round" + std::to_string(rounds));
        fs::create_directory(out);
        for (const auto& [name, bytes] : old)
            folder.WriteFile(fs::path(out.filename() / name).string(), bytes);

        const int pid = clitest::StartConverter(arguments(out));
        ASSERT_GT(pid, 0);
        std::this_thread::sleep_for(std::chrono::microseconds(moment(random)));
        ::kill(pid, signal);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        if (WIFSIGNALED(status)) {
            EXPECT_EQ(WTERMSIG(status), signal) << "it ends by the signal that stopped it";
            ++stopped;
        } else {
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
        }
        for (const auto& [name, bytes] : FilesIn(out)) {
            const auto fresh = whole.find(name);
            ASSERT_NE(fresh, whole.end()) << "left behind: " << name;
            const auto previous = old.find(name);
            EXPECT_TRUE(bytes == fresh->second || (previous != old.end() && bytes == previous->second))
                << name << " is neither the old icon nor the whole new one";
        }
        for (const auto& [name, bytes] : old)
            EXPECT_TRUE(fs::exists(out / name)) << "an old icon is never removed: " << name;
        fs::remove_all(out);
    }
    // A slow build (a sanitizer's) gets fewer rounds in the time, but every signal at least once.
    EXPECT_GE(rounds, 3);
    EXPECT_GE(stopped, rounds / 3) << "the moments are drawn within a run's time: most rounds stop it part-way";
    RecordProperty("rounds", rounds);
    RecordProperty("stopped", stopped);
}

} // namespace
