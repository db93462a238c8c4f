#pragma once
// The converter's command line, read the GNU way (getopt_long): options and
// pictures in any order, "--" ends the options, long options may be shortened
// while they stay unambiguous and take their value after "=" or as the next argument.

#include "convert/convert_picture.h"
#include "convert/icon_images.h"
#include "platform/result.h"

#include <string>
#include <string_view>
#include <vector>

namespace cli {

inline constexpr std::string_view kProgramName = "qvtarvel-convert";
inline constexpr std::string_view kUsageLine = "usage: qvtarvel-convert [-s N[=FILE]]... [-o FILE | -d DIR] [-b white|none] [-f nearest|area|lanczos|mitchell] [--linear] [--trim] [--white-tolerance N] [--no-color-management] [--png | --bmp] [--sheet FILE.png] [-j N] [-q] PICTURE...\n";
// The -o name that sends the icon to standard output.
inline constexpr std::string_view kStandardOutputName = "-";
inline constexpr int kDefaultIconSize = 32;
inline constexpr int kMaxIconSize = 256;
inline constexpr int kMaxJobs = 128;

// The whole text of --help.
std::string HelpText();
// "qvtarvel-convert VERSION\n", the version being the project's (the build passes it in).
std::string VersionLine();

struct Options {
    enum class Action { Convert, ShowHelp, ShowVersion };
    Action action = Action::Convert;
    // Icon sizes in the order given, no two equal; {kDefaultIconSize} when none was given.
    std::vector<int> sizes;
    // -s N=FILE: the sizes whose image comes from a picture of its own (only with one picture), in the order given.
    std::vector<convert::SizePicture> sizePictures;
    std::string outputFile;   // -o: the one icon file, or kStandardOutputName; empty when not given
    std::string outputFolder; // -d: the folder for every icon; empty when not given
    bool quiet = false;
    // --background, --filter, --linear, --png / --bmp, --trim, --white-tolerance.
    convert::IconOptions icon;
    // --sheet: the PNG showing every image of the icon (only with one picture); empty when not given.
    std::string sheetFile;
    // -j: pictures converted at once, 1 to kMaxJobs; 0 when not given (as many as there are processors).
    int jobs = 0;
    std::vector<std::string> pictures;

    bool ToStandardOutput() const { return outputFile == kStandardOutputName; }
};

// Reads the arguments after the program name, or says why the command line
// cannot be used. As GNU tools do, an option getopt_long cannot take (unknown,
// ambiguous, missing its value or given one it does not take) is an error
// wherever it stands; apart from that --help or --version, the first of them
// given, wins over every other error.
platform::Expected<Options> ParseCommandLine(const std::vector<std::string>& arguments);

} // namespace cli
