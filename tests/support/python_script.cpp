/*
 * Builds a shell command from the interpreter, the script path under QV_SOURCE_DIR and the quoted
 * arguments. It runs the command through popen and collects its standard output and exit code in a
 * ScriptRun.
 */
#include "tests/support/python_script.h"

#include <cstdio>
#include <filesystem>

#include <sys/wait.h>

namespace qvtest {

namespace {

// Single quotes, with each embedded quote closed, escaped and reopened: it's becomes 'it'\''s'.
std::string ShellQuoted(const std::string& text)
{
    std::string quoted = "'";
    for (char c : text) {
        if (c == '\'')
            quoted += "'\\''";
        else
            quoted += c;
    }
    return quoted + "'";
}

} // namespace

ScriptRun RunSupportScript(const std::string& script, const std::vector<std::string>& arguments)
{
    const std::filesystem::path path = std::filesystem::path(QV_SOURCE_DIR) / "tests/support" / script;
    std::string command = std::string(kPython) + " " + ShellQuoted(path.string());
    for (const std::string& argument : arguments)
        command += " " + ShellQuoted(argument);
    command += " 2>/dev/null";

    ScriptRun run;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return run;
    run.started = true;
    char buffer[65536];
    std::size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        run.output.append(buffer, got);
    const int status = pclose(pipe);
    // -1 when pclose fails or the shell did not exit normally, for example on a signal.
    run.exitCode = (status != -1 && WIFEXITED(status)) ? WEXITSTATUS(status) : -1;
    return run;
}

} // namespace qvtest
