#include "cli/options.h"

#include "picture/picture_formats.h"

#include <getopt.h>

#include <algorithm>
#include <charconv>
#include <optional>

namespace cli {

namespace {

// Before the list of the converter's extensions.
constexpr std::string_view kHelpHead = "Turns each PICTURE into a Windows icon file. Pictures: ";
// Between that list and the list of the window's extensions.
constexpr std::string_view kHelpWays = R"(.

The picture is fitted into N x N pixels with its proportions kept, in one of two ways:
  white   as the window program makes it: on white, every pure white pixel
          transparent, everything else opaque (a picture with transparency
          is first flattened onto white)
  none    the picture's own transparency (PNG alpha, the BMP alpha mask, the
          icon's alpha or AND mask); the bands beside it transparent
By default a picture the window program shows (one of )";
constexpr std::string_view kHelp = R"( that
its readers take) is made on white; any other (PNG, newer BMP and ICO) keeps
its own transparency. Icons with alpha are written 32-bit with their alpha; the
AND mask is set where alpha is below 128, fully transparent pixels are 0,0,0,0.

  -s, --size N          icon size in pixels, 1 to 256 (default 32); repeat it
                          to put several sizes into one icon file, in that order
  -b, --background B    white (the window's way) or none (the picture's own
                          transparency); default: see above
  -f, --filter F        nearest (default: the window's sampling) or area (each
                          pixel the average of the area it covers; smooth)
      --png             store every image PNG-compressed
      --bmp             store every image in the classic layout (as the window)
                          (default: 256-pixel images PNG-compressed, others classic)
  -o, --output FILE     write the icon to FILE (only with one PICTURE)
  -d, --output-dir DIR  write every icon into DIR as NAME.ico, creating DIR
                          and its missing parents
  -j, --jobs N          convert up to N pictures at once, 1 to 128 (default:
                          the number of processors this program may use)
  -q, --quiet           show no progress
  -h, --help            show this help and exit
  -V, --version         show the version and exit

Without -o or -d each icon is written beside its picture as NAME.ico, NAME
being the picture's file name without its extension. An existing icon file is
replaced only once the new one is completely written, and no picture is ever
replaced by its own icon. When two pictures would get the same icon file (a.bmp
and a.jpg, or one picture given twice), the later one fails. A picture that
fails is reported on standard error and the others are still converted.

Exit status: 0 when every picture was converted, 1 when any failed, 2 for a
usage error.
)";

constexpr char kShortOptions[] = ":s:o:d:b:f:j:qhV";
// Long options without a short form.
constexpr int kPngOption = 0x100;
constexpr int kBmpOption = 0x101;

constexpr option kLongOptions[] = {
    {"size", required_argument, nullptr, 's'},
    {"output", required_argument, nullptr, 'o'},
    {"output-dir", required_argument, nullptr, 'd'},
    {"background", required_argument, nullptr, 'b'},
    {"filter", required_argument, nullptr, 'f'},
    {"png", no_argument, nullptr, kPngOption},
    {"bmp", no_argument, nullptr, kBmpOption},
    {"jobs", required_argument, nullptr, 'j'},
    {"quiet", no_argument, nullptr, 'q'},
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, 'V'},
    {nullptr, 0, nullptr, 0},
};

// "-s (--size)" for the option whose short form is `letter`.
std::string OptionName(int letter)
{
    for (const option& o : kLongOptions) {
        if (o.name != nullptr && o.val == letter && letter > 0xFF) {
            return std::string("--") + o.name;
        }
        if (o.name != nullptr && o.val == letter) {
            return std::string("-") + static_cast<char>(letter) + " (--" + o.name + ")";
        }
    }
    return std::string("-") + static_cast<char>(letter);
}

// Only plain decimal digits, 1 to `max`.
std::optional<int> ParseCount(std::string_view text, int max)
{
    if (text.empty() || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return std::nullopt;
    }
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size() || value < 1 || value > max) {
        return std::nullopt;
    }
    return value;
}

ParsedCommandLine UsageError(std::string message)
{
    ParsedCommandLine parsed;
    parsed.diagnostic = std::move(message);
    return parsed;
}

} // namespace

std::string HelpText()
{
    return std::string(kHelpHead) + picture::ExtensionList(picture::PictureProgram::Converter, " ") +
           std::string(kHelpWays) + picture::ExtensionList(picture::PictureProgram::WindowLoader, " ") +
           std::string(kHelp);
}

std::string VersionLine()
{
    return std::string(kProgramName) + " " + QV_VERSION + "\n";
}

ParsedCommandLine ParseCommandLine(const std::vector<std::string>& arguments)
{
    // getopt_long wants a writable argv and reorders it; give it copies.
    std::vector<std::string> storage;
    storage.reserve(arguments.size() + 1);
    storage.emplace_back(kProgramName);
    storage.insert(storage.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& argument : storage) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    const int argc = static_cast<int>(storage.size());

    ParsedCommandLine parsed;
    Options& options = parsed.options;
    opterr = 0; // the messages are ours
    optind = 0; // 0, not 1: GNU getopt starts over completely
    for (;;) {
        const int letter = getopt_long(argc, argv.data(), kShortOptions, kLongOptions, nullptr);
        if (letter == -1) {
            break;
        }
        switch (letter) {
        case 's': {
            const std::optional<int> size = ParseCount(optarg, kMaxIconSize);
            if (!size) {
                return UsageError("icon size must be a whole number from 1 to " + std::to_string(kMaxIconSize) +
                                  ", not '" + optarg + "'");
            }
            if (std::find(options.sizes.begin(), options.sizes.end(), *size) != options.sizes.end()) {
                return UsageError("icon size " + std::to_string(*size) + " is given twice");
            }
            options.sizes.push_back(*size);
            break;
        }
        case 'o':
        case 'd': {
            std::string& target = letter == 'o' ? options.outputFile : options.outputFolder;
            if (!target.empty()) {
                return UsageError(OptionName(letter) + " is given twice");
            }
            if (*optarg == '\0') {
                return UsageError(OptionName(letter) + " needs a non-empty value");
            }
            target = optarg;
            break;
        }
        case 'b':
        case 'f': {
            const std::string_view value = optarg;
            if (letter == 'b' && (value == "white" || value == "none")) {
                options.icon.background = value == "white" ? convert::Background::White : convert::Background::None;
            } else if (letter == 'f' && (value == "nearest" || value == "area")) {
                options.icon.filter = value == "area" ? convert::Filter::Area : convert::Filter::Nearest;
            } else {
                return UsageError(OptionName(letter) + " must be " + (letter == 'b' ? "white or none" : "nearest or area") +
                                  ", not '" + optarg + "'");
            }
            break;
        }
        case kPngOption:
        case kBmpOption: {
            const convert::Storage chosen = letter == kPngOption ? convert::Storage::Png : convert::Storage::Bmp;
            if (options.icon.storage != convert::Storage::Default && options.icon.storage != chosen) {
                return UsageError("--png and --bmp cannot be used together");
            }
            options.icon.storage = chosen;
            break;
        }
        case 'j': {
            const std::optional<int> jobs = ParseCount(optarg, kMaxJobs);
            if (!jobs) {
                return UsageError("the number of jobs must be a whole number from 1 to " + std::to_string(kMaxJobs) +
                                  ", not '" + optarg + "'");
            }
            options.jobs = *jobs;
            break;
        }
        case 'q':
            options.quiet = true;
            break;
        case 'h':
            options.action = Options::Action::ShowHelp;
            return parsed;
        case 'V':
            options.action = Options::Action::ShowVersion;
            return parsed;
        case ':':
            return UsageError("option " + OptionName(optopt) + " needs a value");
        default: { // '?'
            // A known letter here means its long form was given a value it does not take.
            const std::string_view letters(kShortOptions);
            if (optopt > 0xFF || (optopt != 0 && letters.find(static_cast<char>(optopt)) != std::string_view::npos)) {
                return UsageError("option " + OptionName(optopt) + " takes no value");
            }
            if (optopt != 0) {
                return UsageError(std::string("unknown option '-") + static_cast<char>(optopt) + "'");
            }
            return UsageError(std::string("unknown or ambiguous option '") + argv[optind - 1] + "'");
        }
        }
    }
    for (int i = optind; i < argc; ++i) {
        options.pictures.emplace_back(argv[i]);
    }

    if (!options.outputFile.empty() && !options.outputFolder.empty()) {
        return UsageError("-o (--output) and -d (--output-dir) cannot be used together");
    }
    if (options.pictures.empty()) {
        return UsageError("no picture given");
    }
    if (!options.outputFile.empty() && options.pictures.size() > 1) {
        return UsageError("-o (--output) takes one picture only; use -d (--output-dir) for several");
    }
    if (options.sizes.empty()) {
        options.sizes.push_back(kDefaultIconSize);
    }
    return parsed;
}

} // namespace cli
