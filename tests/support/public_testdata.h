#pragma once
// The public test-data collection, for suites with one case per file.

#include <gtest/gtest.h>

#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace qvtest {

// The folder `name` of the public collection.
std::filesystem::path PublicFolder(std::string_view name);

// Every file under `root` whose extension (any case) is one of `extensions`,
// relative to `root`, sorted; a single empty name when there is none, which
// the test turns into a skip.
std::vector<std::string> PublicFiles(const std::filesystem::path& root,
                                     std::initializer_list<std::string_view> extensions);

// The reason a suite skips its empty case: "no public <files> found under
// <root>; the <check> conformance check needs the shared test data".
std::string NoPublicFiles(std::string_view files, const std::filesystem::path& root, std::string_view check);

// Case names: the relative name with every character other than a letter or
// a digit as '_', "NoPublicData" for the empty case.
std::string FileParamName(const ::testing::TestParamInfo<std::string>& info);          // without the extension
std::string FileParamNameWithExtension(const ::testing::TestParamInfo<std::string>& info);

// Prints "[ outcome  ] <file>: <outcome>" and records it as the test's "outcome".
void PrintOutcome(std::string_view file, const std::string& outcome);

} // namespace qvtest
