// Which pictures of a run would get the same icon file: every later one names
// the first, however the path is spelled.

#include "cli/output_clash.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A short name for std::nullopt, so that each expected row reads "none" for an icon that clashes
// with no earlier one.
constexpr std::nullopt_t none = std::nullopt;

TEST(CliOutputClash, EachLaterIconOfTheSameFileNamesTheFirst)
{
    qvtest::TempFolder temp;
    fs::create_directory(temp / "x");
    // Through this link "link/a.ico" and "x/a.ico" are one file although neither exists, so the
    // clash must be found through the folders and not by opening the icon.
    fs::create_directory_symlink(temp / "x", temp / "link");
    std::ofstream(temp / "x/real.ico") << "old icon";
    fs::create_symlink(temp / "x/real.ico", temp / "icon-link.ico");
    // dangling.ico names new.ico, which is never created, and chain.ico reaches dangling.ico
    // through the folder link: each of the three paths ends at x/new.ico.
    fs::create_symlink("new.ico", temp / "x/dangling.ico");
    fs::create_symlink("../x/dangling.ico", temp / "link/chain.ico");
    const std::string cwd = fs::current_path().string();

    // Each row holds the icon paths in order and, for each, the index of the first earlier path
    // naming the same file, or none; "always the first" shows a third a.ico naming index 0, not 2.
    const struct {
        const char* name;
        std::vector<std::string> icons;
        std::vector<std::optional<std::size_t>> earlier;
    } cases[] = {
        {"all different", {"a.ico", "b.ico", "out/a.ico", "A.ico"}, {none, none, none, none}},
        {"one path twice", {"out/a.ico", "out/a.ico"}, {none, 0}},
        {"always the first", {"a.ico", "b.ico", "a.ico", "b.ico", "a.ico"}, {none, none, 0, 1, 0}},
        {"spelled differently", {"x/a.ico", "./x/a.ico", "x/../x/a.ico", "x//a.ico"}, {none, 0, 0, 0}},
        {"relative and absolute", {"q.ico", cwd + "/q.ico"}, {none, 0}},
        {"through a link to the folder", {temp / "x/a.ico", temp / "link/a.ico"}, {none, 0}},
        {"a link to the icon file", {temp / "x/real.ico", temp / "icon-link.ico"}, {none, 0}},
        {"links to a file yet to be written", {temp / "x/dangling.ico", temp / "x/new.ico", temp / "link/chain.ico"},
         {none, 0, 0}},
        {"none", {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(cli::EarlierSameIcon(c.icons), c.earlier);
    }
}

} // namespace
