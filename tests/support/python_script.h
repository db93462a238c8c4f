#pragma once
// Runs one of the Python helpers of tests/support (the independent decoders
// the tests compare against) and collects what it prints.

#include <string>
#include <vector>

namespace qvtest {

// The Debian interpreter on purpose: another python3 earlier on PATH may lack PIL.
inline constexpr const char* kPython = "/usr/bin/python3";

struct ScriptRun {
    bool started = false; // false: the shell could not be started at all
    int exitCode = -1;    // 127: the interpreter is not installed
    std::string output;   // standard output; standard error is dropped
};

// Runs tests/support/`script` with `arguments`, each passed as one word.
ScriptRun RunSupportScript(const std::string& script, const std::vector<std::string>& arguments);

} // namespace qvtest
