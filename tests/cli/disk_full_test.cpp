// The converter on a disk that fills up part-way through writing the icon:
// the file-size limit (RLIMIT_FSIZE, with SIGXFSZ ignored) that the test sets
// is inherited by the converter it starts, so the icon's writes come back short
// there as on a full disk. Whatever it was, the target keeps its old bytes (or
// stays absent) and no temporary file is left in the folder.

#include "tests/cli/program_run.h"
#include "tests/support/bmp_fixtures.h"
#include "tests/support/temp_folder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

using testing::HasSubstr;
using testing::StartsWith;

// A red square on white: an icon of 32 pixels takes 4286 bytes, more than the limit.
testsupport::Bytes Picture()
{
    return testsupport::bmp24(8, 8, [](int x, int y) { return x > 1 && y > 1 && x < 6 && y < 6 ? 0x0000FFu : 0xFFFFFFu; });
}

void WriteFile(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

// Room for the converter's messages, not for the icon.
constexpr rlim_t kDiskRoom = 1000;

TEST(ConverterOnAFullDisk, FailsWithExitStatus1AndLeavesTheFolderAsItWas)
{
    struct Case {
        const char* name;
        const char* oldIcon; // the icon file's bytes before the run; null: there is none
        bool outputOption;   // -o FILE, or the icon beside the picture
    };
    const Case cases[] = {
        {"an existing icon named with -o", "old icon bytes", true},
        {"an existing icon beside the picture", "older", false},
        {"no icon yet", nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const qvtest::TempFolder folder("qv-disk-full-");
        const std::string picture = folder / "photo.bmp";
        const testsupport::Bytes bytes = Picture();
        WriteFile(picture, std::string(bytes.begin(), bytes.end()));
        const std::string icon = folder / (c.outputOption ? "out.ico" : "photo.ico");
        if (c.oldIcon != nullptr) {
            WriteFile(icon, c.oldIcon);
        }
        const auto before = folder.Snapshot();
        std::vector<std::string> arguments{"-q"};
        if (c.outputOption) {
            arguments.insert(arguments.end(), {"-o", icon});
        }
        arguments.push_back(picture);

        clitest::ProgramRun run;
        {
            const qvtest::FileSizeLimit limit(kDiskRoom);
            run = clitest::RunConverter(arguments);
        }
        EXPECT_EQ(run.exitCode, 1);
        const std::vector<std::string> lines = clitest::Lines(run.err);
        ASSERT_EQ(lines.size(), 2u) << run.err;
        EXPECT_THAT(lines[0], StartsWith("qvtarvel-convert: " + picture + ": cannot write " + icon));
        EXPECT_EQ(lines[1], "1 of 1 pictures failed");
        EXPECT_EQ(folder.Snapshot(), before) << "old bytes kept, no temporary file left";
    }
}

TEST(ConverterOnAFullDisk, APictureThatFitsIsStillWrittenBesideOneThatDoesNot)
{
    // The limit counts per file: a 1-pixel icon (70 bytes) fits, a 32-pixel one does not.
    const qvtest::TempFolder folder("qv-disk-full-");
    const testsupport::Bytes bytes = Picture();
    WriteFile(folder / "a.bmp", std::string(bytes.begin(), bytes.end()));
    clitest::ProgramRun small;
    clitest::ProgramRun large;
    {
        const qvtest::FileSizeLimit limit(kDiskRoom);
        small = clitest::RunConverter({"-q", "-s", "1", "-o", folder / "small.ico", folder / "a.bmp"});
        large = clitest::RunConverter({"-q", "-s", "32", "-o", folder / "large.ico", folder / "a.bmp"});
    }
    EXPECT_EQ(small.exitCode, 0) << small.err;
    EXPECT_EQ(large.exitCode, 1);
    EXPECT_THAT(large.err, HasSubstr("cannot write " + folder / "large.ico"));
    const auto files = folder.Snapshot();
    EXPECT_EQ(files.size(), 2u) << "a.bmp and small.ico only";
    EXPECT_EQ(files.count("small.ico"), 1u);
}

} // namespace
