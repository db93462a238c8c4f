// The converter's command line: what each form of the options gives, and
// which command lines are refused (the program then exits with 2).

#include "cli/option_values.h"
#include "cli/options.h"
#include "picture/picture_formats.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

using cli::Options;
using cli::ParseCommandLine;
using Action = Options::Action;

// One command line that must parse into a conversion, with the value each field of the parsed
// options must then hold; an empty outputFile or outputFolder means the row gives no -o or -d.
struct ValidCase {
    const char* name;
    std::vector<std::string> arguments;
    std::vector<int> sizes;
    std::string outputFile;
    std::string outputFolder;
    bool quiet;
    std::vector<std::string> pictures;
    int jobs = 0; // 0: as many as there are processors
};

// Each row is parsed and every field the converter uses is compared, so a form that sets one field
// must leave all the others at their defaults, for example 32 as the only size when no -s is
// given.
TEST(CliOptions, ValidCommandLines)
{
    // The rows cover the accepted spellings of a value: "-s16" attached to its letter, "--size=1"
    // after '=' at the bottom of the range, "--qui" and "--si" as unique abbreviations, and "-qs
    // 16" with the value taken by the last letter of a cluster; after "--" even "-q.bmp" and
    // "--size" are pictures.
    const ValidCase cases[] = {
        {"default size", {"a.bmp"}, {32}, "", "", false, {"a.bmp"}},
        {"sizes in the order given", {"-s", "48", "-s16", "--size", "256", "--size=1", "a.bmp"},
         {48, 16, 256, 1}, "", "", false, {"a.bmp"}},
        {"options after pictures", {"a.bmp", "-q", "b.jpg", "-s", "64"}, {64}, "", "", true, {"a.bmp", "b.jpg"}},
        {"output file", {"-o", "out.ico", "a.bmp"}, {32}, "out.ico", "", false, {"a.bmp"}},
        {"output file, long form with =", {"--output=x/y.ico", "a.bmp"}, {32}, "x/y.ico", "", false, {"a.bmp"}},
        {"output folder", {"-d", "icons", "a.bmp", "b.pcx"}, {32}, "", "icons", false, {"a.bmp", "b.pcx"}},
        {"abbreviated long options", {"--qui", "--output-d", "icons", "--si", "24", "a.bmp"}, {24}, "", "icons",
         true, {"a.bmp"}},
        {"clustered short options", {"-qs", "16", "a.bmp"}, {16}, "", "", true, {"a.bmp"}},
        {"-- ends the options", {"-s", "16", "--", "-q.bmp", "--size"}, {16}, "", "", false, {"-q.bmp", "--size"}},
        {"a lone dash is a picture", {"-"}, {32}, "", "", false, {"-"}},
        {"leading zeros", {"-s", "016", "a.bmp"}, {16}, "", "", false, {"a.bmp"}},
        {"jobs", {"-j", "3", "a.bmp", "b.bmp"}, {32}, "", "", false, {"a.bmp", "b.bmp"}, 3},
        {"jobs, long form", {"--jobs=128", "a.bmp"}, {32}, "", "", false, {"a.bmp"}, 128},
        {"a flag given twice", {"-q", "--quiet", "a.bmp"}, {32}, "", "", true, {"a.bmp"}},
        {"standard output", {"-o", "-", "a.bmp"}, {32}, "-", "", false, {"a.bmp"}},
        {"an icon name in capitals", {"-o", "OUT.ICO", "a.png"}, {32}, "OUT.ICO", "", false, {"a.png"}},
        {"an output of no picture format", {"-o", "out.xcf", "a.bmp"}, {32}, "out.xcf", "", false, {"a.bmp"}},
        {"an output without extension", {"-o", "out", "a.bmp"}, {32}, "out", "", false, {"a.bmp"}},
        {"a picture's extension on a folder only", {"-o", "pics.png/out", "a.bmp"}, {32}, "pics.png/out", "",
         false, {"a.bmp"}},
    };
    for (const ValidCase& c : cases) {
        SCOPED_TRACE(c.name);
        const platform::Expected<Options> parsed = ParseCommandLine(c.arguments);
        // ASSERT_TRUE returns from the whole test, so a row that fails to parse hides every row
        // after it; the diagnostic is printed to show which rule refused it.
        ASSERT_TRUE(parsed) << parsed.Diagnostic();
        const Options& o = *parsed;
        EXPECT_EQ(o.action, Action::Convert);
        EXPECT_EQ(o.sizes, c.sizes);
        EXPECT_EQ(o.outputFile, c.outputFile);
        EXPECT_EQ(o.outputFolder, c.outputFolder);
        EXPECT_EQ(o.quiet, c.quiet);
        EXPECT_EQ(o.pictures, c.pictures);
        // Rows that give no -j leave jobs at the struct's 0, which the parser must also leave
        // untouched.
        EXPECT_EQ(o.jobs, c.jobs);
    }
}

// -s N=FILE: the size stands among the others in the order given, its
// picture named after the first '=' (the name itself may hold one).
TEST(CliOptions, SizePictures)
{
    // One command line giving sizes with and without =FILE; sizes lists every size in order, and
    // sizePictures only those that carry a picture.
    const struct {
        std::vector<std::string> arguments;
        std::vector<int> sizes;
        // In the second row the sizes are 48, 24, 16 but the pairs are only (24, "a b.jpg") and
        // (16, "x=y.png"): the split is at the first '=', so "x=y.png" keeps its own '='.
        std::vector<std::pair<int, std::string>> sizePictures;
    } cases[] = {
        {{"-s", "16=small16.png", "-s", "32", "-s", "48", "-o", "app.ico", "logo.png"},
         {16, 32, 48},
         {{16, "small16.png"}}},
        {{"-s", "48", "--size=24=a b.jpg", "-s16=x=y.png", "logo.png"}, {48, 24, 16}, {{24, "a b.jpg"}, {16, "x=y.png"}}},
        {{"-d", "icons", "-s", "256=big.svg", "logo.png"}, {256}, {{256, "big.svg"}}},
        {{"-s", "016=-", "logo.png"}, {16}, {{16, "-"}}},
    };
    for (const auto& c : cases) {
        const platform::Expected<Options> parsed = ParseCommandLine(c.arguments);
        ASSERT_TRUE(parsed) << parsed.Diagnostic();
        EXPECT_EQ(parsed->sizes, c.sizes);
        // The parsed entries are copied into plain pairs so that EXPECT_EQ can compare them with
        // the row and print both sides.
        std::vector<std::pair<int, std::string>> sizePictures;
        for (const convert::SizePicture& p : parsed->sizePictures) {
            sizePictures.emplace_back(p.size, p.picture);
        }
        EXPECT_EQ(sizePictures, c.sizePictures);
        // The picture named by N=FILE never joins the list of pictures to convert, so "logo.png"
        // stays the only one, even with -d or a size of "016=-".
        EXPECT_EQ(parsed->pictures, std::vector<std::string>{"logo.png"});
    }
}

// Checks how background, filter and storage are read, then linear light, trimming and the white
// tolerance, each in a table of its own.
TEST(CliOptions, WaysFiltersAndStorage)
{
    using convert::Background;
    using convert::Filter;
    using convert::Storage;
    const struct {
        std::vector<std::string> arguments;
        Background background;
        std::optional<Filter> filter; // unset: the way's own, chosen per picture
        Storage storage;
    } cases[] = {
        {{"a.png"}, Background::Default, std::nullopt, Storage::Default},
        {{"-b", "none", "-f", "area", "a.png"}, Background::None, Filter::Area, Storage::Default},
        {{"--background=white", "--filter", "nearest", "--png", "a.png"}, Background::White, Filter::Nearest,
         Storage::Png},
        {{"--bmp", "--back", "none", "a.png"}, Background::None, std::nullopt, Storage::Bmp},
        {{"-f", "lanczos", "a.png"}, Background::Default, Filter::Lanczos, Storage::Default},
        {{"--filter=mitchell", "a.jpg"}, Background::Default, Filter::Mitchell, Storage::Default},
    };
    for (const auto& c : cases) {
        const platform::Expected<Options> parsed = ParseCommandLine(c.arguments);
        ASSERT_TRUE(parsed) << parsed.Diagnostic();
        EXPECT_EQ(parsed->icon.background, c.background);
        EXPECT_EQ(parsed->icon.filter, c.filter);
        EXPECT_EQ(parsed->icon.storage, c.storage);
        // None of these rows asks for linear light, so each must leave it off whatever filter is
        // chosen.
        EXPECT_FALSE(parsed->icon.linear);
    }
    // Linear light is asked for on its own, beside any filter (nearest included, where it changes nothing).
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"--linear", "a.png"}, {"-f", "nearest", "a.jpg", "--lin"}}) {
        const platform::Expected<Options> parsed = ParseCommandLine(arguments);
        ASSERT_TRUE(parsed) << parsed.Diagnostic();
        // "--lin" is an abbreviation given after the picture, so options are read wherever they
        // stand.
        EXPECT_TRUE(parsed->icon.linear);
    }
    // Trimming and the white key's tolerance, each on its own and at the ends of its range.
    const struct {
        std::vector<std::string> arguments;
        bool trim;
        // An option left out gives 0; the rows also take the range's ends, 0 and 255, and mix the
        // "=" form with the separate value.
        int whiteTolerance;
    } keys[] = {
        {{"a.bmp"}, false, 0},
        {{"--trim", "a.bmp"}, true, 0},
        {{"--white-tolerance", "255", "a.jpg"}, false, 255},
        {{"--white-tol=0", "--trim", "a.png"}, true, 0},
        {{"a.png", "--white-tolerance=12"}, false, 12},
    };
    for (const auto& c : keys) {
        const platform::Expected<Options> parsed = ParseCommandLine(c.arguments);
        ASSERT_TRUE(parsed) << parsed.Diagnostic();
        EXPECT_EQ(parsed->icon.trim, c.trim);
        EXPECT_EQ(parsed->icon.whiteTolerance, c.whiteTolerance);
    }
}

// As GNU tools read them: an option getopt cannot take is an error wherever it
// stands; anything else wrong gives way to --help or --version, the first one given.
TEST(CliOptions, HelpAndVersionWinOverEveryErrorButAnOptionThatCannotBeRead)
{
    // In each row the action is the first of --help and -V given, even where the rest is wrong:
    // "-s 0", a second -j and "-o logo.png" are all usage errors elsewhere.
    const struct {
        std::vector<std::string> arguments;
        Action action;
    } cases[] = {
        {{"-h"}, Action::ShowHelp},
        {{"a.bmp", "--help", "-s", "0"}, Action::ShowHelp},
        {{"-s", "0", "--help"}, Action::ShowHelp},
        {{"-j", "1", "-j", "2", "-o", "logo.png", "--help"}, Action::ShowHelp},
        {{"-V"}, Action::ShowVersion},
        {{"--version", "-o", "x.ico", "a.bmp", "b.bmp"}, Action::ShowVersion},
        {{"-V", "--help"}, Action::ShowVersion},
        {{"--help", "-V"}, Action::ShowHelp},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.arguments));
        const platform::Expected<Options> parsed = ParseCommandLine(c.arguments);
        ASSERT_TRUE(parsed) << parsed.Diagnostic();
        EXPECT_EQ(parsed->action, c.action);
    }
    // Errors that getopt itself reports win over --help and -V, in whatever order they stand: an
    // unknown option, an unknown letter in the cluster "-hx", a value given to --png, and a
    // trailing -s with no value.
    const struct {
        std::vector<std::string> arguments;
        const char* messagePart;
    } refused[] = {
        {{"-V", "--bogus"}, "'--bogus'"},
        {{"--help", "--no-such-option"}, "'--no-such-option'"},
        {{"--bogus", "--help"}, "'--bogus'"},
        {{"-hx"}, "'-x'"},
        {{"--version", "--png=yes"}, "--png takes no value"},
        {{"-h", "a.bmp", "-s"}, "needs a value"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(testing::PrintToString(c.arguments));
        const platform::Expected<Options> parsed = ParseCommandLine(c.arguments);
        ASSERT_FALSE(parsed);
        EXPECT_NE(parsed.Diagnostic().find(c.messagePart), std::string::npos) << parsed.Diagnostic();
    }
}

// A command line that must be refused, with a part of the diagnostic; matching only a part leaves
// the rest of the wording free.
struct UsageCase {
    const char* name;
    std::vector<std::string> arguments;
    const char* messagePart; // the message names what is wrong
};

TEST(CliOptions, UsageErrors)
{
    // Among the rows, "--out" is ambiguous because it begins both --output and --output-dir; the
    // 20-digit size is refused by its text rather than wrapped; and "-j 0 -j 1" must report the
    // bad 0, not the repeated -j, because the first error found is the one kept.
    const UsageCase cases[] = {
        {"no picture", {}, "no picture"},
        {"only options", {"-s", "16", "-q"}, "no picture"},
        {"size 0", {"-s", "0", "a.bmp"}, "'0'"},
        {"size 257", {"-s", "257", "a.bmp"}, "'257'"},
        {"negative size", {"-s", "-5", "a.bmp"}, "'-5'"},
        {"plus sign", {"--size=+5", "a.bmp"}, "'+5'"},
        {"size with a unit", {"-s", "32px", "a.bmp"}, "'32px'"},
        {"empty size", {"--size=", "a.bmp"}, "''"},
        {"huge size", {"-s", "99999999999999999999", "a.bmp"}, "99999999999999999999"},
        {"size given twice", {"-s", "16", "-s", "32", "--size=16", "a.bmp"}, "16 is given twice"},
        {"size without value", {"a.bmp", "-s"}, "--size"},
        {"long size without value", {"a.bmp", "--size"}, "--size"},
        {"-o with two pictures", {"-o", "x.ico", "a.bmp", "b.bmp"}, "one picture"},
        {"-o and -d", {"-o", "x.ico", "-d", "icons", "a.bmp"}, "together"},
        {"-o twice", {"-o", "x.ico", "-o", "y.ico", "a.bmp"}, "twice"},
        {"-d twice", {"-d", "a", "--output-dir", "b", "a.bmp"}, "twice"},
        {"-b twice", {"-b", "none", "-b", "white", "a.bmp"}, "-b (--background) is given twice"},
        {"-b twice, the same value", {"-b", "none", "--background=none", "a.bmp"}, "-b (--background) is given twice"},
        {"-f twice", {"--filter=area", "-f", "nearest", "a.bmp"}, "-f (--filter) is given twice"},
        {"-j twice", {"-j", "1", "-j", "2", "a.bmp"}, "-j (--jobs) is given twice"},
        {"--png twice", {"--png", "--png", "a.bmp"}, "--png is given twice"},
        {"--bmp twice", {"--bmp", "a.bmp", "--bmp"}, "--bmp is given twice"},
        {"--linear twice", {"--linear", "a.png", "--linear"}, "--linear is given twice"},
        {"--linear with a value", {"--linear=yes", "a.png"}, "--linear takes no value"},
        {"the first error is the one reported", {"-j", "0", "-j", "1", "a.bmp"}, "not '0'"},
        {"swapped picture and icon", {"-o", "logo.png", "photo.jpg"},
         "-o (--output) 'logo.png' is named as a picture (.png), not as an icon (.ico)"},
        {"standard output with two pictures", {"-o", "-", "a.bmp", "b.bmp"}, "standard output holds one icon"},
        {"standard output and -d", {"-o", "-", "-d", "icons", "a.bmp"}, "together"},
        {"empty output file", {"--output=", "a.bmp"}, "--output"},
        {"empty output folder", {"-d", "", "a.bmp"}, "--output-dir"},
        {"unknown short option", {"-x", "a.bmp"}, "'-x'"},
        {"unknown option in a cluster", {"-qz", "a.bmp"}, "'-z'"},
        {"a colon is no option", {"-:", "a.bmp"}, "unknown option '-:'"},
        {"unknown long option", {"--colour", "a.bmp"}, "'--colour'"},
        {"unknown background", {"-b", "black", "a.bmp"}, "white or none, not 'black'"},
        {"unknown filter", {"--filter=bicubic", "a.bmp"}, "nearest, area, lanczos or mitchell, not 'bicubic'"},
        {"--png and --bmp", {"--png", "--bmp", "a.bmp"}, "cannot be used together"},
        {"--png with a value", {"--png=yes", "a.bmp"}, "--png takes no value"},
        {"ambiguous abbreviation", {"--out", "x", "a.bmp"}, "'--out'"},
        {"value for an option without one", {"--quiet=yes", "a.bmp"}, "takes no value"},
        {"no jobs", {"-j", "0", "a.bmp"}, "number of jobs must be a whole number from 1 to 128, not '0'"},
        {"too many jobs", {"--jobs=129", "a.bmp"}, "'129'"},
        {"jobs not a number", {"-j", "all", "a.bmp"}, "'all'"},
        {"jobs without value", {"a.bmp", "--jobs"}, "--jobs"},
        {"white tolerance 256", {"--white-tolerance", "256", "a.bmp"},
         "the white tolerance must be a whole number from 0 to 255, not '256'"},
        {"negative white tolerance", {"--white-tolerance=-1", "a.bmp"}, "from 0 to 255, not '-1'"},
        {"white tolerance not a number", {"--white-tolerance", "x", "a.bmp"}, "from 0 to 255, not 'x'"},
        {"white tolerance without value", {"a.bmp", "--white-tolerance"}, "--white-tolerance"},
        {"--trim with a value", {"--trim=yes", "a.bmp"}, "--trim takes no value"},
        {"a size picture with two pictures", {"-s", "16=x.png", "a.bmp", "b.bmp"},
         "-s (--size) N=FILE takes one picture only"},
        {"a size picture with two pictures and -d", {"-d", "icons", "a.bmp", "--size=16=x.png", "b.bmp"},
         "-s (--size) N=FILE takes one picture only"},
        {"a size picture's size given again", {"-s", "16=x.png", "-s", "16", "a.bmp"}, "16 is given twice"},
        {"a size given again with a picture", {"-s", "16", "-s", "16=x.png", "a.bmp"}, "16 is given twice"},
        {"two pictures for one size", {"-s", "16=x.png", "-s16=y.png", "a.bmp"}, "16 is given twice"},
        {"a size picture without its name", {"-s", "16=", "a.bmp"}, "-s (--size) 16= names no picture"},
        {"a size picture of size 0", {"--size=0=x.png", "a.bmp"}, "from 1 to 256, not '0'"},
        {"a size picture without a size", {"-s", "=x.png", "a.bmp"}, "from 1 to 256, not ''"},
    };
    for (const UsageCase& c : cases) {
        SCOPED_TRACE(c.name);
        const platform::Expected<Options> parsed = ParseCommandLine(c.arguments);
        ASSERT_FALSE(parsed);
        // ASSERT_FALSE stops the whole test at the first row that parses, and the diagnostic is
        // printed when the message part is absent.
        EXPECT_NE(parsed.Diagnostic().find(c.messagePart), std::string::npos) << parsed.Diagnostic();
    }
}

// Every extension of a picture the converter reads is refused as -o, in any
// case, unless it is an icon's: an icon is a picture the converter reads too.
TEST(CliOptions, AnOutputNamedAsAPictureIsRefused)
{
    // Walks the format table, so a format added there is checked here without a new row.
    for (const picture::PictureFormat& format : picture::kPictureFormats) {
        std::string upper(format.extension);
        // Only ASCII a to z are raised, which is all an extension in the table needs.
        for (char& c : upper) {
            c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
        }
        const bool icon = format.extension == ".ico";
        // Two names per format: "out" with the extension as listed, and a name in capitals under a
        // folder "dir.x", whose own dot must not count as the output's extension.
        for (const std::string& output : {"out" + std::string(format.extension), "dir.x/Out" + upper}) {
            SCOPED_TRACE(output);
            const platform::Expected<Options> parsed = ParseCommandLine({"-o", output, "a.bmp"});
            // Accepted exactly when the extension is an icon's or names no picture the converter
            // reads: ".png" is refused, ".ico" passes though the converter reads it.
            EXPECT_EQ(bool(parsed), icon || !format.readByConverter) << parsed.Diagnostic();
        }
    }
}

// The check on standard output is separate from parsing and takes whether it is a terminal as an
// argument, so the test can try both cases without a real terminal.
TEST(CliOptions, StandardOutputIsRefusedOnlyWhenItIsATerminalAndTheIconGoesThere)
{
    const struct {
        std::vector<std::string> arguments;
        bool terminal;
        bool refused;
    } cases[] = {
        {{"-o", "-", "a.bmp"}, true, true},
        {{"--output=-", "a.bmp"}, false, false},
        {{"-o", "x.ico", "a.bmp"}, true, false},
        {{"a.bmp"}, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.arguments));
        const platform::Expected<Options> parsed = ParseCommandLine(c.arguments);
        ASSERT_TRUE(parsed) << parsed.Diagnostic();
        // A value in the returned Outcome means the command line is refused; it is refused only
        // when "-" is the output and the output is a terminal.
        const platform::Outcome refused = cli::CheckStandardOutput(*parsed, c.terminal);
        EXPECT_EQ(refused.has_value(), c.refused);
        if (refused) {
            EXPECT_NE(refused->diagnostic.find("terminal"), std::string::npos) << refused->diagnostic;
        }
    }
}

// getopt keeps its state in globals; a second reading must not carry the first one over.
TEST(CliOptions, EachReadingStartsAfresh)
{
    // The first reading fails at "-x" after taking "-s 16"; if getopt's globals were kept, the
    // second would start partway through its arguments or still hold 16.
    ASSERT_FALSE(ParseCommandLine({"-s", "16", "-x"}));
    const platform::Expected<Options> parsed = ParseCommandLine({"b.bmp", "-s", "24"});
    ASSERT_TRUE(parsed) << parsed.Diagnostic();
    // Only 24 may be found, and b.bmp, standing before any option, must still be taken as the
    // picture.
    EXPECT_EQ(parsed->sizes, std::vector<int>{24});
    EXPECT_EQ(parsed->pictures, std::vector<std::string>{"b.bmp"});
}

TEST(CliHelp, NamesEveryExtensionTheConverterReads)
{
    const std::string help(cli::HelpText());
    // The first line names the converter's extensions, separated by spaces and ended by a full
    // stop.
    const std::string first = help.substr(0, help.find('\n'));
    EXPECT_EQ(first, "Turns each PICTURE into a Windows icon file. Pictures: .bmp .ico .cur .pcx .jpg .jpeg .jpe .jfif .png .svg .svgz .webp .gif .tif .tiff.");
    // The pictures made on white by default are those the window program shows.
    const std::size_t windowStart = help.find("(one of ");
    ASSERT_NE(windowStart, std::string::npos) << help;
    // The window program's list runs from "(one of " to the next " that", which ends it in the
    // text.
    const std::size_t windowEnd = help.find(" that", windowStart);
    EXPECT_EQ(help.substr(windowStart, windowEnd - windowStart), "(one of .bmp .ico .pcx .jpg .jpeg");
    // Each list names exactly the extensions its program reads.
    const std::string converterList = ' ' + first.substr(first.find(": ") + 2, first.size() - first.find(": ") - 3) + ' ';
    // Skipping the seven characters of "(one of" keeps the space before ".bmp", so this list is "
    // .bmp .ico .pcx .jpg .jpeg " with a space on each side of every word.
    const std::string windowList = help.substr(windowStart + 7, windowEnd - windowStart - 7) + ' ';
    for (const picture::PictureFormat& format : picture::kPictureFormats) {
        const std::string word = ' ' + std::string(format.extension) + ' ';
        // Each extension must appear in a list exactly when its format is marked as read by that
        // program, so neither list can name more or fewer than the table.
        EXPECT_EQ(converterList.find(word) != std::string::npos, format.readByConverter) << format.extension;
        EXPECT_EQ(windowList.find(word) != std::string::npos, format.readByWindowLoader) << format.extension;
    }
    // Checks that the help goes on past the option list to the text on exit status.
    EXPECT_NE(help.find("\nExit status: 0 when"), std::string::npos) << "the rest of the help follows";
}

// The manual page's test and the completion read the options from these lines:
// names and value first, the text from the 25th column, its further lines two further in.
TEST(CliHelp, ListsEachOptionInTwoColumns)
{
    const std::string help(cli::HelpText());
    // Each excerpt begins at a newline so it must match whole lines: "  -s, --size N[=FILE]   " is
    // 24 characters, putting the text in column 25, and the 26 spaces before each further line put
    // it in column 27; the last excerpt also requires a blank line after -V.
    for (const char* lines : {
             "\n  -s, --size N[=FILE]   icon size in pixels, 1 to 256 (default 32); repeat it\n"
             "                          to put several sizes into one icon file, in that order;\n"
             "                          with =FILE that size's image is made of the picture\n",
             "\n      --png             store every image PNG-compressed\n",
             "\n  -d, --output-dir DIR  write every icon into DIR as NAME.ico, creating DIR\n",
             "\n  -V, --version         show the version and exit\n\nWithout -o or -d",
         }) {
        EXPECT_NE(help.find(lines), std::string::npos) << lines;
    }
}

} // namespace
