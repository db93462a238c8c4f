/*
 * Finds the files of the public test-data collection and names the gtest cases made from them.
 * PublicFiles walks a folder and returns sorted relative names, or one empty name when none match.
 * ParamName turns each name into a case name, and turns the empty name into "NoPublicData".
 */
#include "tests/support/public_testdata.h"

#include <algorithm>
#include <cctype>
#include <iostream>
#include <system_error>

namespace qvtest {

namespace fs = std::filesystem;

namespace {

std::string ParamName(const std::string& param, bool withExtension)
{
    if (param.empty())
        return "NoPublicData";
    // replace_extension() drops only the last extension: "sub/a.b.png" becomes "sub/a.b", and then
    // "sub_a_b".
    std::string name = withExtension ? param : fs::path(param).replace_extension().generic_string();
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return name;
}

} // namespace

fs::path PublicFolder(std::string_view name)
{
    return fs::path(QV_PUBLIC_TESTDATA_DIR) / name;
}

std::vector<std::string> PublicFiles(const fs::path& root, std::initializer_list<std::string_view> extensions)
{
    std::vector<std::string> files;
    std::error_code error;
    // Any error, such as a missing root, ends the walk without a report and keeps what was found
    // so far.
    for (fs::recursive_directory_iterator it(root, error), end; !error && it != end; it.increment(error)) {
        std::string extension = it->path().extension().string();
        // The extension keeps its dot and is lower-cased, so `extensions` only match when given
        // like ".png".
        std::transform(extension.begin(), extension.end(), extension.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        if (it->is_regular_file() && std::find(extensions.begin(), extensions.end(), extension) != extensions.end())
            files.push_back(it->path().lexically_relative(root).generic_string());
    }
    // Sorted so that the case order does not depend on directory order.
    std::sort(files.begin(), files.end());
    if (files.empty())
        files.emplace_back();
    return files;
}

std::string NoPublicFiles(std::string_view files, const fs::path& root, std::string_view check)
{
    return "no public " + std::string(files) + " files found under " + root.string() + "; the " + std::string(check) +
           " conformance check needs the shared test data";
}

std::string FileParamName(const ::testing::TestParamInfo<std::string>& info)
{
    return ParamName(info.param, false);
}

std::string FileParamNameWithExtension(const ::testing::TestParamInfo<std::string>& info)
{
    return ParamName(info.param, true);
}

void PrintOutcome(std::string_view file, const std::string& outcome)
{
    std::cout << "[ outcome  ] " << file << ": " << outcome << std::endl;
    ::testing::Test::RecordProperty("outcome", outcome);
}

} // namespace qvtest
