#pragma once
// What each of the converter's options means: one function per option reads
// its value into the options and says what is wrong with it, if anything.
// The options themselves (names, values, help) are declared in option_table.h.

#include "cli/options.h"
#include "platform/result.h"

#include <span>
#include <string_view>

namespace cli {

// `name` is the option as messages show it ("-s (--size)"), `value` what it was
// given (empty for an option that takes none). Nothing when the value is used.
using OptionReader = platform::Outcome (*)(std::string_view name, std::string_view value, Options& options);

platform::Outcome ReadSize(std::string_view name, std::string_view value, Options& options);
platform::Outcome ReadOutputFile(std::string_view name, std::string_view value, Options& options);
platform::Outcome ReadOutputFolder(std::string_view name, std::string_view value, Options& options);
platform::Outcome ReadBackground(std::string_view name, std::string_view value, Options& options);
platform::Outcome ReadFilter(std::string_view name, std::string_view value, Options& options);
platform::Outcome ReadLinear(std::string_view name, std::string_view value, Options& options);
platform::Outcome ReadTrim(std::string_view name, std::string_view value, Options& options);
platform::Outcome ReadWhiteTolerance(std::string_view name, std::string_view value, Options& options);
platform::Outcome ReadNoColourManagement(std::string_view name, std::string_view value, Options& options);
platform::Outcome ReadSheet(std::string_view name, std::string_view value, Options& options);
platform::Outcome ReadPng(std::string_view name, std::string_view value, Options& options);
platform::Outcome ReadBmp(std::string_view name, std::string_view value, Options& options);
platform::Outcome ReadJobs(std::string_view name, std::string_view value, Options& options);
platform::Outcome ReadQuiet(std::string_view name, std::string_view value, Options& options);
platform::Outcome ReadHelp(std::string_view name, std::string_view value, Options& options);
platform::Outcome ReadVersion(std::string_view name, std::string_view value, Options& options);

// What the options say together, once all are read; fills in the default size.
platform::Outcome CheckCombinations(Options& options);

// The extensions of the files the converter writes. An -o name with one of
// them is an icon's even where the picture table has it too (an icon is a
// picture the converter reads); an -o name with any other extension of the
// table is a picture's, and refused.
std::span<const std::string_view> OutputExtensions();

// Why the icon cannot go where the options send it, once the program knows
// whether its standard output is a terminal: icon bytes are not written to one.
platform::Outcome CheckStandardOutput(const Options& options, bool standardOutputIsTerminal);

} // namespace cli
