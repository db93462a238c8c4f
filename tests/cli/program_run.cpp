/*
 * Starts the built converter with posix_spawn and points its standard streams where each kind of
 * test needs them: files in a temporary folder, a pseudo-terminal, a pipe, /dev/full or /dev/null.
 * Each runner builds its file actions, starts the child through Start and reads what it must
 * before Wait collects the exit status. The terminal and pipe runners close their own copy of the
 * child's end right after the start, so their reads end once the child has closed its end.
 */
#include "tests/cli/program_run.h"

#include "tests/support/file_contents.h"
#include "tests/support/temp_folder.h"

#include <fcntl.h>
#include <signal.h>
#include <pty.h>
#include <spawn.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>

// Passed to posix_spawn so that the child inherits the test's whole environment.
extern char** environ;

namespace clitest {

namespace {

// Starts the converter with the file actions `actions`; pid -1 when it cannot be started.
pid_t Start(const std::vector<std::string>& arguments, const posix_spawn_file_actions_t& actions,
            const posix_spawnattr_t* attributes = nullptr)
{
    // storage owns the strings, and argv points into them, so storage must not change before
    // posix_spawn has used argv; argv[0] is the program's path.
    std::vector<std::string> storage{QV_CONVERT_PROGRAM};
    storage.insert(storage.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& argument : storage)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    // posix_spawn returns its error number instead of setting errno.
    const int error = posix_spawn(&pid, argv[0], &actions, attributes, argv.data(), environ);
    EXPECT_EQ(error, 0) << "cannot start " << argv[0];
    return error == 0 ? pid : -1;
}

int Wait(pid_t pid)
{
    int status = 0;
    // A start that failed (-1), a wait that failed and a death by a signal all give -1, the value
    // ProgramRun keeps for a run that did not end normally.
    if (pid < 0 || waitpid(pid, &status, 0) != pid)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace

ProgramRun RunConverter(const std::vector<std::string>& arguments)
{
    // The stream files are read back after the child has ended and before this folder goes out of
    // scope at the return.
    const qvtest::TempFolder streams;
    const std::string out = streams / "stdout", err = streams / "stderr";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ProgramRun run;
    // Wait blocks until the child exits, so both files are complete when they are read below.
    run.exitCode = Wait(Start(arguments, actions));
    posix_spawn_file_actions_destroy(&actions);
    run.out = qvtest::ReadFileText(out);
    run.err = qvtest::ReadFileText(err);
    return run;
}

int StartConverter(const std::vector<std::string>& arguments)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    // Whatever the test runner ignores or blocks (a background job ignores
    // SIGINT), the converter starts with the stop signals as a shell's foreground job has them.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t stops, none;
    sigemptyset(&stops);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP})
        sigaddset(&stops, signal);
    sigemptyset(&none);
    // The three stop signals get their default action in the child even where the test process
    // ignores them, as a background job ignores SIGINT.
    posix_spawnattr_setsigdefault(&attributes, &stops);
    // An empty mask, so the child starts with no signal blocked whatever the calling thread
    // blocks.
    posix_spawnattr_setsigmask(&attributes, &none);
    // Without these flags posix_spawn applies neither of the two settings above.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
    const pid_t pid = Start(arguments, actions, &attributes);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    // The child is not waited for here; the caller holds its pid and must reap it.
    return pid;
}

ProgramRun RunConverterOnTerminal(const std::vector<std::string>& arguments, int columns)
{
    int master = -1, slave = -1;
    winsize size{};
    size.ws_row = 24;
    size.ws_col = static_cast<unsigned short>(columns);
    if (openpty(&master, &slave, nullptr, nullptr, &size) != 0) {
        ADD_FAILURE() << "no pseudo-terminal";
        return {};
    }
    termios modes{};
    tcgetattr(slave, &modes);
    // In raw mode the terminal passes bytes unchanged, so err holds exactly what the converter
    // wrote, with no "\r" added before each "\n".
    cfmakeraw(&modes); // no "\n" to "\r\n" translation
    tcsetattr(slave, TCSANOW, &modes);

    const qvtest::TempFolder streams;
    const std::string out = streams / "stdout";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // The slave becomes the child's standard error, and the master is closed in the child so that
    // only the test holds it.
    posix_spawn_file_actions_adddup2(&actions, slave, STDERR_FILENO);
    posix_spawn_file_actions_addclose(&actions, master);
    ProgramRun run;
    const pid_t pid = Start(arguments, actions);
    posix_spawn_file_actions_destroy(&actions);
    // With the test's copy of the slave closed, the child is its only writer, so once the child
    // exits read on the master fails instead of blocking.
    close(slave);
    // Read until the last writer is gone (EIO on Linux), then collect the exit status.
    char buffer[4096];
    for (;;) {
        // Reading comes before Wait: a child that writes more than the terminal holds would block
        // on it while the test waited for the child to end.
        const ssize_t got = read(master, buffer, sizeof buffer);
        if (got <= 0)
            break;
        run.err.append(buffer, static_cast<std::size_t>(got));
    }
    close(master);
    run.exitCode = Wait(pid);
    run.out = qvtest::ReadFileText(out);
    return run;
}

ProgramRun RunConverterWithOutput(const std::vector<std::string>& arguments, OutputTo output)
{
    int reading = -1, writing = -1; // the test's end and the converter's end of the pipe or terminal
    if (output == OutputTo::Pipe) {
        int ends[2];
        // O_CLOEXEC keeps both ends out of the converter apart from the one dup2 makes its
        // standard output, since the descriptor dup2 makes does not keep the flag.
        if (pipe2(ends, O_CLOEXEC) == 0) {
            reading = ends[0];
            writing = ends[1];
        }
    } else if (output == OutputTo::Terminal) {
        // No window size here; the raw mode below keeps the icon's bytes unchanged on their way
        // through the terminal.
        if (openpty(&reading, &writing, nullptr, nullptr, nullptr) == 0) {
            termios modes{};
            tcgetattr(writing, &modes);
            cfmakeraw(&modes);
            tcsetattr(writing, TCSANOW, &modes);
        }
    }
    // /dev/full needs neither end, so only the pipe and the terminal must have been opened.
    if (output != OutputTo::FullDevice && reading < 0) {
        ADD_FAILURE() << "no pipe or pseudo-terminal";
        return {};
    }
    const qvtest::TempFolder streams;
    const std::string err = streams / "stderr";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    if (output == OutputTo::FullDevice) {
        // Every write to /dev/full fails with ENOSPC, the "no space left on device" the
        // full-output tests look for.
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/full", O_WRONLY, 0);
    } else {
        posix_spawn_file_actions_adddup2(&actions, writing, STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, reading);
    }
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ProgramRun run;
    const pid_t pid = Start(arguments, actions);
    posix_spawn_file_actions_destroy(&actions);
    if (writing >= 0) {
        close(writing);
    }
    // Read until the converter's end is closed: end of file on a pipe, EIO on a terminal.
    char buffer[4096];
    // Reading while the child runs matters: an icon larger than the pipe holds is written in
    // parts, and the child would block on a full pipe that nobody drained.
    for (ssize_t got; reading >= 0 && (got = read(reading, buffer, sizeof buffer)) > 0;) {
        run.out.append(buffer, static_cast<std::size_t>(got));
    }
    if (reading >= 0) {
        close(reading);
    }
    run.exitCode = Wait(pid);
    run.err = qvtest::ReadFileText(err);
    return run;
}

// An empty text gives no lines, a last line without "\n" still counts, and "a\n\nb" gives three
// lines with an empty one between.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

int Shell(const std::string& command)
{
    // std::system returns a wait status, decoded as Wait decodes one; a shell killed by a signal
    // gives -1.
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string TracedConverter(const std::string& calls, const std::string& log, const std::string& arguments)
{
    // ${ASAN_OPTIONS:+$ASAN_OPTIONS:} keeps any options already set and adds detect_leaks=0 after
    // them; -f traces every thread and -qq drops strace's attach and exit messages. The program's
    // path is joined to the quotes as a literal, and `arguments` follow unchanged, so the caller
    // quotes them.
    return "ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0\" strace -f -qq -e trace=" + calls +
           " -o '" + log + "' '" QV_CONVERT_PROGRAM "' " + arguments;
}

} // namespace clitest
