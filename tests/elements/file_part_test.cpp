// THIFilePart: folder, name and extension of a path split on "/".

#include "elements/file_part.h"
#include "tests/elements/harness/scheme_harness.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using elements::TData;
using schemetest::SchemeHarness;

// Splits `path` and returns the log: folder, name, extension in the order sent.
std::vector<std::string> Split(const std::string& path, bool nameWithExtension, bool extensionWithoutDot)
{
    // Each split builds a fresh harness and sets the splitter's flags before Start.
    SchemeHarness h;
    auto& splitter = h.Add<elements::THIFilePart>();
    splitter.NameWithExtension = nameWithExtension;
    splitter.ExtensionWithoutDot = extensionWithoutDot;
    // Each output has its own probe. The shared log keeps arrival order, so it shows the order of
    // folder, name and extension.
    h.Connect(splitter, "onFolder", h.Probe("folder"), "doIn");
    h.Connect(splitter, "onName", h.Probe("name"), "doIn");
    h.Connect(splitter, "onExtension", h.Probe("extension"), "doIn");
    h.Start();
    h.Send(splitter, "doSplit", TData::Text(path));
    return h.Log();
}

TEST(FilePart, SplitsOnTheLastSlashAndTheLastDot)
{
    // Each case gives the expected text for all three outputs.
    struct Case {
        std::string path;
        std::string folder;
        std::string name;
        std::string extension;
    };
    // As the schemes use it: the name without its extension, the extension without its dot.
    const std::vector<Case> cases = {
        {"/pics/cat.jpg", "/pics/", "cat", "jpg"},
        {"cat", "", "cat", ""},
        {"/my.dir/cat", "/my.dir/", "cat", "dir/cat"},
        {"/pics/archive.tar.gz", "/pics/", "archive.tar", "gz"},
        {"/pics/", "/pics/", "", ""},
        {"/usr/bin/qvtarvel", "/usr/bin/", "qvtarvel", ""},
        {"/pics/.hidden", "/pics/", "", "hidden"},
        {"C:\\pics\\cat.jpg", "", "C:\\pics\\cat", "jpg"},
        {"/фото/кот.jpeg", "/фото/", "кот", "jpeg"},
    };
    // Here the name drops its extension and the extension drops its dot. A backslash is not a
    // separator, so "C:\pics\cat.jpg" has no folder.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // All three outputs are sent even when their text is empty, as "cat" with no folder and no
        // extension shows.
        EXPECT_THAT(Split(c.path, false, true),
                    ElementsAre("folder: text \"" + c.folder + "\"", "name: text \"" + c.name + "\"",
                                "extension: text \"" + c.extension + "\""));
    }
}

TEST(FilePart, FlagsKeepTheNamesExtensionAndTheDot)
{
    // With the flags reversed, the name keeps its extension and the extension keeps its dot.
    EXPECT_THAT(Split("/pics/cat.jpg", true, false),
                ElementsAre(R"(folder: text "/pics/")", R"(name: text "cat.jpg")", R"(extension: text ".jpg")"));
}

TEST(FilePart, AnEmptyPathSendsNothing)
{
    // An empty path sends nothing at all, not even empty texts.
    EXPECT_THAT(Split("", false, true), IsEmpty());
}

TEST(FilePart, AConnectedSourceGivesThePath)
{
    SchemeHarness h;
    auto& splitter = h.Add<elements::THIFilePart>();
    // When Source is connected, its answer replaces the incoming path.
    h.Connect(splitter, "Source", h.Answer(TData::Text("/opt/app/qv")), "Value");
    h.Connect(splitter, "onFolder", h.Probe("folder"), "doIn");
    h.Start();
    h.Send(splitter, "doSplit", TData::Text("/ignored/x.bmp"));
    // Only onFolder is connected, so the log has a single line, and it comes from the Source path.
    EXPECT_THAT(h.Log(), ElementsAre(R"(folder: text "/opt/app/")"));
}

} // namespace
