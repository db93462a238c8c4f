// THIDir: making a folder and its missing parents.

#include "elements/dir.h"
#include "tests/elements/harness/scheme_harness.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;
using elements::TData;
using schemetest::SchemeHarness;
using qvtest::TempFolder;

// Sends the value to a folder maker's input.
void CreateFolder(const TData& path)
{
    // Each call builds and starts its own harness. Nothing is delivered while dispatch is off, so
    // Start has to come before the send.
    SchemeHarness h;
    auto& maker = h.Add<elements::THIDir>();
    h.Start();
    h.Send(maker, "doCreateFolder", path);
}

void CreateFolder(const std::string& path)
{
    // Text paths are wrapped as a text value, so both overloads reach the element through the same
    // input.
    CreateFolder(TData::Text(path));
}

// Makes a folder the current one for its scope.
class CurrentFolder {
public:
    // The previous current folder is saved before switching so that the destructor can restore it.
    // fs::current_path throws if the folder does not exist.
    explicit CurrentFolder(const std::string& path) : before_(fs::current_path()) { fs::current_path(path); }
    ~CurrentFolder() { fs::current_path(before_); }
    // Copying is disabled so that the old folder is restored only once.
    CurrentFolder(const CurrentFolder&) = delete;
    CurrentFolder& operator=(const CurrentFolder&) = delete;

private:
    fs::path before_;
};

TEST(Dir, CreatesMissingParentsFirst)
{
    const TempFolder temp;
    // A path with a trailing slash still has each of its missing parents made.
    CreateFolder(temp / "a/b/");
    EXPECT_TRUE(fs::is_directory(temp / "a"));
    EXPECT_TRUE(fs::is_directory(temp / "a/b"));

    CreateFolder(temp / "a/c/d");
    EXPECT_TRUE(fs::is_directory(temp / "a/c/d"));
}

TEST(Dir, ReportsWhetherTheFolderIsThere)
{
    const TempFolder temp;
    fs::create_directory(temp / "kept");
    const std::string file = temp.WriteFile("file", {1, 2, 3});

    // MakeFolder returns a bool. These cases pin down when it reports true and what it leaves on
    // disk.
    EXPECT_FALSE(elements::MakeFolder("")) << "empty text";
    EXPECT_TRUE(elements::MakeFolder("/")) << "the root";
    EXPECT_TRUE(elements::MakeFolder(temp / "kept/")) << "an existing folder";
    // With a doubled trailing slash MakeFolder reports true, yet the next check shows that no
    // folder was made.
    EXPECT_TRUE(elements::MakeFolder(temp / "new//")) << "a second trailing slash ends the search for parents";
    EXPECT_FALSE(fs::exists(temp / "new"));
    // A file in the middle of the path makes it fail, and nothing is created below it.
    EXPECT_FALSE(elements::MakeFolder(file + "/sub")) << "a file where a parent folder should be";
    EXPECT_FALSE(fs::exists(file + "/sub"));
    EXPECT_FALSE(elements::MakeFolder(file)) << "a file of that name";
}

TEST(Dir, EmptyTextAndTheRootChangeNothing)
{
    const TempFolder temp;
    {
        // Relative names now resolve inside the temporary folder, so the emptiness check
        // afterwards sees anything these calls might have made.
        const CurrentFolder here(temp.path().string());
        CreateFolder("");
        CreateFolder("/");
        CreateFolder("//");
        // A value with no data must also make nothing.
        CreateFolder(TData());
    }
    EXPECT_TRUE(fs::is_empty(temp.path().string()));
}

TEST(Dir, RelativeNamesAreMadeInTheCurrentFolder)
{
    const TempFolder temp;
    {
        const CurrentFolder here(temp.path().string());
        CreateFolder("top");
        CreateFolder("top/inner/");
        CreateFolder("other/deep");
        // The integer 48 becomes a folder named "48".
        CreateFolder(TData::Int(48));
    }
    EXPECT_TRUE(fs::is_directory(temp / "top/inner"));
    EXPECT_TRUE(fs::is_directory(temp / "other/deep"));
    EXPECT_TRUE(fs::is_directory(temp / "48")) << "the value is converted to text";
}

} // namespace
