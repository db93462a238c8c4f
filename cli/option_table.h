#pragma once
// The converter's options as the command line and --help know them: one row
// an option. What an option's value means is its reader's (option_values.h);
// a new option is one row here and one reader there.

#include "cli/option_values.h"

#include <span>
#include <string>

namespace cli {

// How often an option may be given: an option that takes one value (-o, -j),
// or chooses one of two (--png, --bmp), is refused a second time; -s adds a
// size each time, and a second -q, -h or -V says nothing new.
enum class Given { AnyTimes, Once };

struct OptionDeclaration {
    char shortName;             // '\0' for an option that has only its long form
    const char* longName;       // without "--"; getopt_long reads it as it stands
    std::string_view valueName; // as --help shows the value ("N"); empty for an option that takes none
    Given given;
    // Its lines in --help, '\n' between them; the first starts beside the names.
    std::string_view help;
    OptionReader read;
};

// Every option, in the order --help lists them.
std::span<const OptionDeclaration> OptionDeclarations();

// The option as messages name it: "-s (--size)", or "--png" without a short form.
std::string DisplayName(const OptionDeclaration& option);

// The lines of --help that list the options, each ending in '\n'.
std::string OptionListText();

} // namespace cli
