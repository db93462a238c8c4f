/*
 * Holds the readers that turn each option's value into a field of Options, each returning an empty
 * Outcome on success or a Failure whose text becomes the message. Shared helpers parse plain
 * decimal numbers within a range, non-empty paths, and words from a fixed list, and a refused word
 * gets a message listing the accepted ones. Readers that depend on what came before look at
 * Options as it already stands: a repeated size, --png against --bmp, and --help against
 * --version. CheckCombinations refuses clashes between options and supplies the default size, and
 * CheckStandardOutput refuses an icon sent to a terminal.
 */
#include "cli/option_values.h"

#include "picture/picture_formats.h"
#include "picture/picture_loader.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <span>
#include <string>

namespace cli {

namespace {

using platform::Failure;
using platform::Outcome;

// Only plain decimal digits, `min` to `max`: no sign, no unit, no spaces.
std::optional<int> ParseNumber(std::string_view text, int min, int max)
{
    // from_chars alone would accept a leading '-' and would stop early on "12px", so the digit
    // test refuses signs, spaces and units first. Leading zeros pass: "0256" reads as 256.
    if (text.empty() || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return std::nullopt;
    }
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // A run of digits too long for int gives result_out_of_range, so it fails instead of wrapping
    // around.
    if (error != std::errc{} || end != text.data() + text.size() || value < min || value > max) {
        return std::nullopt;
    }
    return value;
}

// 1 to `max`.
std::optional<int> ParseCount(std::string_view text, int max)
{
    // The lower bound of 1 refuses 0 for every count.
    return ParseNumber(text, 1, max);
}

// "from 1 to MAX, not 'VALUE'": the end of every message about a count.
std::string CountRange(int max, std::string_view value)
{
    return "from 1 to " + std::to_string(max) + ", not '" + std::string(value) + "'";
}

Outcome ReadPath(std::string& target, std::string_view name, std::string_view value)
{
    // An empty value, as in -o '', is refused here, before any field is set.
    if (value.empty()) {
        return Failure{std::string(name) + " needs a non-empty value"};
    }
    target = value;
    return std::nullopt;
}

// One of an option's words and what it chooses.
template <typename Choice>
struct Word {
    std::string_view word;
    Choice choice;
};

// Sets `target` to the choice of the word `value` is; the message lists the words ("a, b or c").
template <typename Choice>
Outcome ReadWord(std::span<const Word<Choice>> words, Choice& target, std::string_view name, std::string_view value)
{
    // The match is exact and case-sensitive, so "White" is refused.
    const auto found = std::find_if(words.begin(), words.end(), [&](const Word<Choice>& w) { return w.word == value; });
    if (found != words.end()) {
        target = found->choice;
        return std::nullopt;
    }
    std::string list;
    for (std::size_t i = 0; i < words.size(); ++i) {
        // The words are joined with commas and "or" before the last: "nearest, area, lanczos or
        // mitchell", or just "white or none" for two.
        list += i == 0 ? "" : i + 1 == words.size() ? " or " : ", ";
        list += words[i].word;
    }
    return Failure{std::string(name) + " must be " + list + ", not '" + std::string(value) + "'"};
}

// --png and --bmp each choose the storage; the other one is refused where it stands.
Outcome ReadStorage(convert::Storage chosen, Options& options)
{
    // Giving the same choice again passes this check; only the other choice, after one is already
    // set, fails.
    if (options.icon.storage != convert::Storage::Default && options.icon.storage != chosen) {
        return Failure{"--png and --bmp cannot be used together"};
    }
    options.icon.storage = chosen;
    return std::nullopt;
}

// The first entry is the one the message names as the icon extension.
constexpr std::string_view kOutputExtensions[] = {".ico"};

// Refuses an -o name with the extension of a picture the converter reads: the
// usual slip is a swapped command line, and the icon would overwrite the picture.
Outcome CheckOutputName(std::string_view name, std::string_view value)
{
    const std::string extension = picture::PictureExtension(value);
    const auto outputs = OutputExtensions();
    // The output-extension test comes first because ".ico" may also be a picture format the
    // converter reads. A name passes when its extension is an output one or belongs to no
    // converter format, so "x.txt" passes.
    if (std::find(outputs.begin(), outputs.end(), extension) != outputs.end() ||
        picture::FindPictureFormat(extension, picture::PictureProgram::Converter) == nullptr) {
        return std::nullopt;
    }
    return Failure{std::string(name) + " '" + std::string(value) + "' is named as a picture (" + extension +
                   "), not as an icon (" + std::string(outputs.front()) + ")"};
}

constexpr Word<convert::Background> kBackgrounds[] = {
    {"white", convert::Background::White},
    {"none", convert::Background::None},
};
constexpr Word<convert::Filter> kFilters[] = {
    {"nearest", convert::Filter::Nearest},
    {"area", convert::Filter::Area},
    {"lanczos", convert::Filter::Lanczos},
    {"mitchell", convert::Filter::Mitchell},
};

} // namespace

// "N", or "N=FILE": size N's image taken from the picture FILE.
Outcome ReadSize(std::string_view name, std::string_view value, Options& options)
{
    // The value is split at the first '=': "48=big.png" gives the number "48" and the picture
    // "big.png". For "48" alone, find returns npos and substr keeps the whole text.
    const std::size_t equals = value.find('=');
    const std::string_view number = value.substr(0, equals);
    // The size error names only the number part, so "300=a.png" is quoted as '300'.
    const std::optional<int> size = ParseCount(number, kMaxIconSize);
    if (!size) {
        return Failure{"icon size must be a whole number " + CountRange(kMaxIconSize, number)};
    }
    // Duplicates are refused before anything is recorded, so a refused size leaves both sizes and
    // sizePictures untouched.
    if (std::find(options.sizes.begin(), options.sizes.end(), *size) != options.sizes.end()) {
        return Failure{"icon size " + std::to_string(*size) + " is given twice"};
    }
    if (equals != std::string_view::npos) {
        const std::string_view picture = value.substr(equals + 1);
        if (picture.empty()) {
            return Failure{std::string(name) + " " + std::string(value) + " names no picture after '='"};
        }
        // sizePictures records only the sizes given with =FILE, while sizes records every size in
        // the order given.
        options.sizePictures.push_back({*size, std::string(picture)});
    }
    options.sizes.push_back(*size);
    return std::nullopt;
}

Outcome ReadOutputFile(std::string_view name, std::string_view value, Options& options)
{
    if (Outcome failure = CheckOutputName(name, value)) {
        return failure;
    }
    return ReadPath(options.outputFile, name, value);
}

Outcome ReadOutputFolder(std::string_view name, std::string_view value, Options& options)
{
    return ReadPath(options.outputFolder, name, value);
}

Outcome ReadBackground(std::string_view name, std::string_view value, Options& options)
{
    return ReadWord<convert::Background>(kBackgrounds, options.icon.background, name, value);
}

Outcome ReadFilter(std::string_view name, std::string_view value, Options& options)
{
    convert::Filter filter{};
    // ReadWord assigns only on a match, so a refused filter word leaves options.icon.filter as it
    // was.
    if (Outcome failure = ReadWord<convert::Filter>(kFilters, filter, name, value)) {
        return failure;
    }
    options.icon.filter = filter;
    return std::nullopt;
}

Outcome ReadLinear(std::string_view, std::string_view, Options& options)
{
    options.icon.linear = true;
    return std::nullopt;
}

Outcome ReadTrim(std::string_view, std::string_view, Options& options)
{
    options.icon.trim = true;
    return std::nullopt;
}

Outcome ReadNoColourManagement(std::string_view, std::string_view, Options& options)
{
    options.icon.manageColour = false;
    return std::nullopt;
}

Outcome ReadWhiteTolerance(std::string_view, std::string_view value, Options& options)
{
    // Unlike the counts, this range starts at 0, the default of pure white only.
    const std::optional<int> tolerance = ParseNumber(value, 0, 255);
    if (!tolerance) {
        return Failure{"the white tolerance must be a whole number from 0 to 255, not '" + std::string(value) + "'"};
    }
    options.icon.whiteTolerance = *tolerance;
    return std::nullopt;
}

Outcome ReadSheet(std::string_view name, std::string_view value, Options& options)
{
    return ReadPath(options.sheetFile, name, value);
}

Outcome ReadPng(std::string_view, std::string_view, Options& options)
{
    return ReadStorage(convert::Storage::Png, options);
}

Outcome ReadBmp(std::string_view, std::string_view, Options& options)
{
    return ReadStorage(convert::Storage::Bmp, options);
}

Outcome ReadJobs(std::string_view, std::string_view value, Options& options)
{
    // -j 0 is refused here; ConvertPictures treats 0 as all processors, which is the value left
    // when -j is not given.
    const std::optional<int> jobs = ParseCount(value, kMaxJobs);
    if (!jobs) {
        return Failure{"the number of jobs must be a whole number " + CountRange(kMaxJobs, value)};
    }
    options.jobs = *jobs;
    return std::nullopt;
}

Outcome ReadQuiet(std::string_view, std::string_view, Options& options)
{
    options.quiet = true;
    return std::nullopt;
}

// The first of --help and --version given is the one shown.
Outcome ReadHelp(std::string_view, std::string_view, Options& options)
{
    // Only an action still at Convert is changed, so "--version --help" shows the version.
    if (options.action == Options::Action::Convert) {
        options.action = Options::Action::ShowHelp;
    }
    return std::nullopt;
}

Outcome ReadVersion(std::string_view, std::string_view, Options& options)
{
    if (options.action == Options::Action::Convert) {
        options.action = Options::Action::ShowVersion;
    }
    return std::nullopt;
}

Outcome CheckCombinations(Options& options)
{
    // The order of the checks decides which message is shown: with both -o and -d and no picture,
    // the clash is reported first. The -o - check also comes before the general -o check, so "-o -
    // a b" gets the standard-output reason.
    if (!options.outputFile.empty() && !options.outputFolder.empty()) {
        return Failure{"-o (--output) and -d (--output-dir) cannot be used together"};
    }
    if (options.pictures.empty()) {
        return Failure{"no picture given"};
    }
    if (options.ToStandardOutput() && options.pictures.size() > 1) {
        return Failure{"-o (--output) - takes one picture only: standard output holds one icon"};
    }
    if (!options.sheetFile.empty() && options.pictures.size() > 1) {
        return Failure{"--sheet takes one picture only: the sheet shows one icon"};
    }
    if (!options.outputFile.empty() && options.pictures.size() > 1) {
        return Failure{"-o (--output) takes one picture only; use -d (--output-dir) for several"};
    }
    if (!options.sizePictures.empty() && options.pictures.size() > 1) {
        return Failure{"-s (--size) N=FILE takes one picture only: FILE gives size N of that picture's icon"};
    }
    if (options.sizes.empty()) {
        // The default is added only when no -s was read, so any -s replaces the default instead of
        // adding to it.
        options.sizes.push_back(kDefaultIconSize);
    }
    return std::nullopt;
}

std::span<const std::string_view> OutputExtensions()
{
    return kOutputExtensions;
}

Outcome CheckStandardOutput(const Options& options, bool standardOutputIsTerminal)
{
    // The caller decides whether standard output is a terminal; main passes isatty(STDOUT_FILENO).
    if (options.ToStandardOutput() && standardOutputIsTerminal) {
        return Failure{"-o (--output) - writes the icon to standard output, which is a terminal; "
                       "redirect it to a file or a pipe"};
    }
    return std::nullopt;
}

} // namespace cli
