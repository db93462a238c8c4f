// qvtarvel-convert: turns pictures into Windows icon files from the command
// line, with the same pixels as the window gives. No display is needed.

#include "cli/batch.h"
#include "cli/option_values.h"
#include "cli/options.h"
#include "cli/standard_output.h"
#include "platform/diagnostic.h"
#include "platform/pending_names.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <iostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace {

// The width of the terminal on `fd`, 0 when it has none.
std::size_t TerminalColumns(int fd)
{
    winsize size{};
    return ioctl(fd, TIOCGWINSZ, &size) == 0 ? size.ws_col : 0;
}

int UsageError(std::string_view diagnostic)
{
    std::cerr << cli::kProgramName << ": " << diagnostic << '\n'
              << cli::kUsageLine << "Try '" << cli::kProgramName << " --help' for more information.\n";
    return 2;
}

// --help and --version: a text that does not reach standard output (a full
// disk, a closed pipe with SIGPIPE ignored) is a failure, as in coreutils.
int Show(std::string_view text)
{
    if (const platform::Outcome failed = cli::WriteAll(STDOUT_FILENO, std::as_bytes(std::span(text)))) {
        std::cerr << cli::kProgramName << ": "
                  << platform::Explained("cannot write to standard output", failed->diagnostic) << '\n';
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    const platform::Expected<cli::Options> options =
        cli::ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    if (!options) {
        return UsageError(options.Diagnostic());
    }
    switch (options->action) {
    case cli::Options::Action::ShowHelp:
        return Show(std::string(cli::kUsageLine) + cli::HelpText());
    case cli::Options::Action::ShowVersion:
        return Show(cli::VersionLine());
    case cli::Options::Action::Convert:
        break;
    }
    if (const platform::Outcome refused = cli::CheckStandardOutput(*options, isatty(STDOUT_FILENO) == 1)) {
        return UsageError(refused->diagnostic);
    }
    // Stopped by SIGINT, SIGTERM or SIGHUP, the program removes its unfinished files and then ends by that signal.
    platform::RemovePendingNamesOnStopSignals();
    const bool terminal = isatty(STDERR_FILENO) == 1;
    return cli::ConvertPictures(*options, {std::cerr, terminal, terminal ? TerminalColumns(STDERR_FILENO) : 0});
}
