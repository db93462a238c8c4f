#pragma once
// Runs the built converter with arguments and collects what it wrote and how it ended.

#include <cstdint>
#include <string>
#include <vector>

namespace clitest {

struct ProgramRun {
    int exitCode = -1; // -1 when it did not end normally
    std::string out;
    std::string err;
};

// Runs the converter with `arguments`, its standard output and error going to
// files in a folder of its own, standard input closed.
ProgramRun RunConverter(const std::vector<std::string>& arguments);

// The same with standard error on a pseudo-terminal of `columns` columns; `err` is what the terminal received.
ProgramRun RunConverterOnTerminal(const std::vector<std::string>& arguments, int columns);

// Where RunConverterWithOutput sends the converter's standard output.
enum class OutputTo { Pipe, Terminal, FullDevice };

// Runs the converter with standard output on a pipe or a pseudo-terminal, `out`
// being what came through it, or on /dev/full; standard error goes to a file.
ProgramRun RunConverterWithOutput(const std::vector<std::string>& arguments, OutputTo output);

// Starts the converter with `arguments`, every standard stream on /dev/null and
// SIGINT, SIGTERM and SIGHUP at their default action, no signal blocked, and returns at once: its process id, -1 (with a test failure) when it cannot be started.
int StartConverter(const std::vector<std::string>& arguments);

// The lines of `text` without their "\n".
std::vector<std::string> Lines(const std::string& text);

// Runs `command` through the shell: its exit status, -1 when it did not exit.
int Shell(const std::string& command);

// The shell command that runs the converter with `arguments` (quoted as the
// shell needs them) under strace, tracing the system calls `calls` of every
// thread into the file `log`. A sanitizer build's leak check would stop the
// process through ptrace, which strace already holds: it is left to the other tests.
std::string TracedConverter(const std::string& calls, const std::string& log, const std::string& arguments);

} // namespace clitest
