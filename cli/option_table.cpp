/*
 * Holds the converter's option table and derives two texts from it: the names that messages use
 * and the option lines of --help. OptionListText walks the table in order, padding each names
 * column out to kHelpColumn. It then copies the help text, indenting every continuation line
 * kFollowingIndent columns further. A row therefore controls both how an option is read, through
 * its Given and reader, and how --help shows it.
 */
#include "cli/option_table.h"

#include <algorithm>

namespace cli {

namespace {

// Only -s, -q, -h and -V are AnyTimes; every other row is Once. The help strings put '\n' between
// lines but not after the last, since OptionListText ends each option itself.
constexpr OptionDeclaration kOptions[] = {
    {'s', "size", "N[=FILE]", Given::AnyTimes,
     "icon size in pixels, 1 to 256 (default 32); repeat it\n"
     "to put several sizes into one icon file, in that order;\n"
     "with =FILE that size's image is made of the picture\n"
     "FILE instead, fitted alike, in FILE's own default way\n"
     "(only with one PICTURE)",
     ReadSize},
    {'b', "background", "B", Given::Once,
     "white (the window's way) or none (the picture's own\n"
     "transparency); default: see above",
     ReadBackground},
    {'f', "filter", "F", Given::Once,
     "nearest (the window's sampling), area (each pixel the\n"
     "average of the area it covers; smooth), lanczos\n"
     "(Lanczos 3; sharp) or mitchell (Mitchell-Netravali;\n"
     "between area and lanczos); default: nearest on white,\n"
     "lanczos without a background; an enlargement by a\n"
     "whole number on both axes is by nearest with any F",
     ReadFilter},
    {'\0', "linear", "", Given::Once,
     "average in linear light (sRGB decoded, then encoded\n"
     "back): thin light lines stay bright; for area, lanczos\n"
     "and mitchell (nearest averages nothing: no change)",
     ReadLinear},
    {'\0', "trim", "", Given::Once,
     "crop the picture's borders before fitting it: fully\n"
     "transparent ones, or in a picture without transparency\n"
     "those of its top-left colour (within 8 levels)",
     ReadTrim},
    {'\0', "white-tolerance", "N", Given::Once,
     "on white, take pixels within N\n"
     "levels of white on every channel as white, so they turn\n"
     "transparent too; 0 to 255 (default 0: pure white only,\n"
     "as the window)",
     ReadWhiteTolerance},
    {'\0', "no-color-management", "", Given::Once,
     "keep the stored colour values: without it a picture\n"
     "made without a background (the converter's own way) is\n"
     "converted to sRGB through the colour profile its file\n"
     "embeds",
     ReadNoColourManagement},
    {'\0', "png", "", Given::Once, "store every image PNG-compressed", ReadPng},
    {'\0', "bmp", "", Given::Once,
     "store every image in the classic layout (as the window)\n"
     "(default: 256-pixel images PNG-compressed, others classic)",
     ReadBmp},
    {'o', "output", "FILE", Given::Once,
     "write the icon to FILE (only with one PICTURE); a FILE\n"
     "of - writes it to standard output (not a terminal)",
     ReadOutputFile},
    {'d', "output-dir", "DIR", Given::Once,
     "write every icon into DIR as NAME.ico, creating DIR\n"
     "and its missing parents",
     ReadOutputFolder},
    {'\0', "sheet", "FILE", Given::Once,
     "also write FILE, a PNG showing every image of the icon\n"
     "as written, at its size and magnified, on white, dark\n"
     "grey and a checkerboard (only with one PICTURE)",
     ReadSheet},
    {'j', "jobs", "N", Given::Once,
     "convert up to N pictures at once, 1 to 128 (default:\n"
     "the number of processors this program may use)",
     ReadJobs},
    {'q', "quiet", "", Given::AnyTimes, "show no progress", ReadQuiet},
    {'h', "help", "", Given::AnyTimes, "show this help and exit", ReadHelp},
    {'V', "version", "", Given::AnyTimes, "show the version and exit", ReadVersion},
};

// Where the first line of an option's help starts; the lines after it start two further in.
constexpr std::size_t kHelpColumn = 24;
// Continuation lines of help start at column 26, that is 24 plus 2.
constexpr std::size_t kFollowingIndent = 2;

} // namespace

std::span<const OptionDeclaration> OptionDeclarations()
{
    // The span views the static table, so it stays valid for the whole run.
    return kOptions;
}

std::string DisplayName(const OptionDeclaration& option)
{
    const std::string longForm = std::string("--") + option.longName;
    // A '\0' short name marks a long-only option, which is named by its long form alone.
    return option.shortName == '\0' ? longForm : std::string{'-', option.shortName} + " (" + longForm + ")";
}

std::string OptionListText()
{
    std::string text;
    for (const OptionDeclaration& option : kOptions) {
        // Appended piece by piece: GCC 12 at -O3 takes a string + char + text for an overlapping copy.
        std::string names = "      ";
        if (option.shortName != '\0') {
            names = "  -";
            names += option.shortName;
            names += ", ";
        }
        names += "--";
        names += option.longName;
        if (!option.valueName.empty()) {
            names += ' ';
            names += option.valueName;
        }
        // The names are padded to column 24, but always by at least two spaces. "  -s, --size
        // N[=FILE]" is 21 characters and gets 3; "      --no-color-management" is 27 and gets 2,
        // so its help starts at column 29.
        text += names + std::string(std::max(kHelpColumn, names.size() + 2) - names.size(), ' ');
        for (const char c : option.help) {
            text += c;
            if (c == '\n') {
                text += std::string(kHelpColumn + kFollowingIndent, ' ');
            }
        }
        text += '\n';
    }
    return text;
}

} // namespace cli
