// qvtarvel-convert: turns pictures into Windows icon files from the command
// line, with the same pixels as the window gives. No display is needed.

#include "cli/batch.h"
#include "cli/options.h"
#include "platform/pending_names.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <iostream>
#include <string>
#include <vector>

namespace {

// The width of the terminal on `fd`, 0 when it has none.
std::size_t TerminalColumns(int fd)
{
    winsize size{};
    return ioctl(fd, TIOCGWINSZ, &size) == 0 ? size.ws_col : 0;
}

} // namespace

int main(int argc, char** argv)
{
    const platform::Expected<cli::Options> options =
        cli::ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    if (!options) {
        std::cerr << cli::kProgramName << ": " << options.Diagnostic() << '\n'
                  << cli::kUsageLine << "Try '" << cli::kProgramName << " --help' for more information.\n";
        return 2;
    }
    switch (options->action) {
    case cli::Options::Action::ShowHelp:
        std::cout << cli::kUsageLine << cli::HelpText();
        return 0;
    case cli::Options::Action::ShowVersion:
        std::cout << cli::VersionLine();
        return 0;
    case cli::Options::Action::Convert:
        break;
    }
    // Stopped by SIGINT, SIGTERM or SIGHUP, the program removes its unfinished files and then ends by that signal.
    platform::RemovePendingNamesOnStopSignals();
    const bool terminal = isatty(STDERR_FILENO) == 1;
    return cli::ConvertPictures(*options, {std::cerr, terminal, terminal ? TerminalColumns(STDERR_FILENO) : 0});
}
