// Runs over many pictures with several jobs: the icons are the bytes of a run
// with one job, every message line is whole, the progress counts pictures
// done, and nothing of the raster layer is left behind.

#include "cli/batch.h"
#include "platform/atomic_file.h"
#include "platform/gdi.h"
#include "tests/cli/program_run.h"
#include "tests/support/bmp_fixtures.h"
#include "tests/support/file_contents.h"
#include "tests/support/jpeg_fixtures.h"
#include "tests/support/pcx_fixtures.h"
#include "tests/support/temp_folder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using clitest::Lines;
using clitest::RunConverter;
using testing::ElementsAre;
using testing::UnorderedElementsAreArray;
using testsupport::Bytes;

// Pictures of every reader, some that fail in each way a picture can, and two
// whose icons clash. Returns their paths in the order given to the converter.
std::vector<std::string> MixedPictures(const qvtest::TempFolder& folder)
{
    std::vector<std::string> pictures;
    const auto add = [&](const std::string& name, const Bytes& bytes) {
        pictures.push_back(folder.WriteFile(name, bytes));
    };
    for (int i = 0; i < 6; ++i) {
        add("photo" + std::to_string(i) + ".jpg",
            testsupport::MakeJpeg({.width = 90 + 7 * i, .height = 60 + 5 * i, .progressive = i % 2 == 1}));
        add("drawing" + std::to_string(i) + ".bmp",
            testsupport::bmp24(20 + i, 12 + 2 * i, [i](int x, int y) {
                return (x + y + i) % 3 == 0 ? 0xFFFFFFu : static_cast<std::uint32_t>(x * 9 + y * 700 + i);
            }));
    }
    add("gray.jpg", testsupport::MakeJpeg({.width = 33, .height = 70, .kind = testsupport::JpegKind::Gray}));
    std::vector<std::uint32_t> pixels(10 * 6);
    for (std::size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = static_cast<std::uint32_t>(i * 0x030507);
    add("colours.pcx", testsupport::pcx(testsupport::PcxKind::TrueColour, 10, 6, pixels));
    Bytes cut = testsupport::MakeJpeg({.width = 64, .height = 64});
    cut.resize(cut.size() / 2);
    add("cut.jpg", cut);
    add("text.bmp", {'n', 'o', 't', ' ', 'a', ' ', 'B', 'M', 'P'});
    pictures.push_back(folder / "missing.bmp");
    add("photo0.pcx", testsupport::pcx(testsupport::PcxKind::TrueColour, 10, 6, pixels)); // photo0.jpg's icon
    return pictures;
}

TEST(CliJobs, IconsAndMessagesAreTheSameWhateverTheNumberOfJobs)
{
    const qvtest::TempFolder folder("qv-jobs-");
    const std::vector<std::string> pictures = MixedPictures(folder);

    // Every run writes into "out", which is then kept as "outN", so that the messages name the same files.
    const auto runWith = [&](int jobs) {
        std::vector<std::string> arguments = {"-q", "-s", "16", "-s", "48", "-s", "256", "-j", std::to_string(jobs),
                                              "-d", folder / "out"};
        arguments.insert(arguments.end(), pictures.begin(), pictures.end());
        const clitest::ProgramRun run = RunConverter(arguments);
        fs::rename(folder / "out", folder / ("out" + std::to_string(jobs)));
        return run;
    };
    const clitest::ProgramRun serial = runWith(1);
    ASSERT_EQ(serial.exitCode, 1) << serial.err;
    const std::vector<std::string> serialLines = Lines(serial.err);
    ASSERT_GE(serialLines.size(), 4u) << serial.err;
    // The cut JPEG converts, with a line of its own that is no failure.
    const auto cutShortLines = std::count_if(serialLines.begin(), serialLines.end(), [](const std::string& line) {
        return line.find(": cut short: ") != std::string::npos;
    });
    EXPECT_EQ(cutShortLines, 1) << serial.err;
    EXPECT_EQ(serialLines.back(), std::to_string(serialLines.size() - 1 - cutShortLines) + " of " +
                                      std::to_string(pictures.size()) + " pictures failed");
    const auto icons = [&](int jobs) { return qvtest::FilesIn(folder.path() / ("out" + std::to_string(jobs))); };
    const auto serialIcons = icons(1);
    EXPECT_EQ(serialIcons.size(), 15u) << "every good picture, and the part of the cut JPEG";

    for (const int jobs : {2, 3, 8}) {
        SCOPED_TRACE("-j " + std::to_string(jobs));
        const clitest::ProgramRun parallel = runWith(jobs);
        EXPECT_EQ(parallel.exitCode, serial.exitCode);
        std::vector<std::string> lines = Lines(parallel.err);
        ASSERT_EQ(lines.size(), serialLines.size()) << parallel.err;
        EXPECT_EQ(lines.back(), serialLines.back()) << "the summary ends the run";
        EXPECT_THAT(lines, UnorderedElementsAreArray(serialLines)) << "each line whole, in any order";
        EXPECT_TRUE(icons(jobs) == serialIcons) << "icons differ from those of one job";
    }
}

class CliJobsInProcess : public testing::Test {
protected:
    qvtest::TempFolder folder{"qv-jobs-"};
};

// The progress line counts pictures as they are done and names the last one;
// messages interrupt it with whole lines.
TEST_F(CliJobsInProcess, ProgressCountsPicturesDoneAndNamesTheLast)
{
    cli::Options options;
    options.sizes = {16, 32};
    options.jobs = 3;
    for (int i = 0; i < 5; ++i)
        options.pictures.push_back(
            folder.WriteFile("p" + std::to_string(i) + ".bmp", testsupport::bmp24(9, 7, [](int x, int) { return x * 30u; })));
    options.pictures.insert(options.pictures.begin() + 2, folder / "gone.bmp");
    std::ostringstream out;
    EXPECT_EQ(cli::ConvertPictures(options, {out, true, 0}), 1);

    const std::string written = out.str();
    std::vector<std::size_t> counts;
    std::vector<std::string> names;
    const std::regex shown(R"(\r\[(\d+)/6\] ([^\r\n]*\.bmp))");
    for (auto it = std::sregex_iterator(written.begin(), written.end(), shown); it != std::sregex_iterator(); ++it) {
        counts.push_back(std::stoul((*it)[1]));
        names.push_back((*it)[2]);
    }
    EXPECT_THAT(counts, ElementsAre(1, 2, 3, 4, 5, 6)) << written;
    EXPECT_THAT(names, UnorderedElementsAreArray(options.pictures)) << "each picture named once, when it is done";
    const std::string message = "qvtarvel-convert: " + folder / "gone.bmp" + ": no such file\n";
    EXPECT_NE(written.find(message), std::string::npos) << written;
    EXPECT_TRUE(written.ends_with("1 of 6 pictures failed\n")) << written;
}

// An icon is reported converted only once its folder's entries are on the
// disk: a folder that cannot be flushed fails every picture whose icon went
// into it, naming the icon and the folder. One picture is committed on the
// calling thread, several by the committer.
TEST_F(CliJobsInProcess, AFolderThatCannotBeFlushedFailsEachPictureInIt)
{
    for (const int count : {1, 3}) {
        SCOPED_TRACE(count);
        cli::Options options;
        options.sizes = {16};
        options.jobs = 2;
        options.outputFolder = folder / ("out" + std::to_string(count));
        fs::create_directory(options.outputFolder);
        std::vector<std::string> expected;
        for (int i = 0; i < count; ++i) {
            const std::string name = "p" + std::to_string(i);
            options.pictures.push_back(folder.WriteFile(name + ".bmp", testsupport::bmp24(4, 3, [](int x, int) { return x * 50u; })));
            expected.push_back("qvtarvel-convert: " + options.pictures.back() + ": cannot write " +
                               options.outputFolder + "/" + name + ".ico: cannot flush the folder \"" +
                               options.outputFolder + "\": input/output error");
        }
        std::ostringstream out;
        {
            const platform::TFolderFlushFault fault(EIO);
            EXPECT_EQ(cli::ConvertPictures(options, {out, false, 0}), 1);
        }
        std::vector<std::string> lines = Lines(out.str());
        ASSERT_EQ(lines.size(), expected.size() + 1) << out.str();
        EXPECT_EQ(lines.back(), std::to_string(count) + " of " + std::to_string(count) + " pictures failed");
        lines.pop_back();
        EXPECT_THAT(lines, UnorderedElementsAreArray(expected));
    }
}

// Every bitmap, context, brush and icon a batch makes is gone when it ends,
// whether a picture was converted or failed; a longer batch leaves no more.
TEST_F(CliJobsInProcess, ABatchLeavesNoRasterObjectsBehind)
{
    const std::vector<std::string> mixed = MixedPictures(folder);
    const std::size_t before = platform::LiveObjectCount();
    for (const int copies : {1, 3}) {
        SCOPED_TRACE(copies);
        cli::Options options;
        options.sizes = {16, 48, 256};
        options.jobs = 2;
        options.outputFolder = folder / ("out" + std::to_string(copies));
        for (int copy = 0; copy < copies; ++copy) {
            for (const std::string& picture : mixed) {
                const std::string name = fs::path(picture).filename().string();
                if (!fs::exists(picture)) {
                    options.pictures.push_back(picture);
                    continue;
                }
                const std::string copyPath = folder / ("c" + std::to_string(copy) + "-" + name);
                fs::copy_file(picture, copyPath, fs::copy_options::overwrite_existing);
                options.pictures.push_back(copyPath);
            }
        }
        std::ostringstream out;
        EXPECT_EQ(cli::ConvertPictures(options, {out, false, 0}), 1) << out.str();
        EXPECT_EQ(platform::LiveObjectCount(), before) << out.str();
    }
}

} // namespace

namespace {

// Where the system gives no thread at all (a process limit reached), the
// pictures are converted one by one on the program's own thread instead.
TEST(CliJobs, WithNoThreadToSpareEveryPictureIsStillConverted)
{
    if (std::system("command -v prlimit >/dev/null && command -v setpriv >/dev/null") != 0)
        GTEST_SKIP() << "prlimit and setpriv (util-linux) are needed to limit the processes";
    const qvtest::TempFolder folder("qv-no-threads-");
    // A user of its own when run as root, whom the process limit binds; the
    // folder is that user's to write in, and the program's to run from.
    fs::permissions(folder.path(), fs::perms::all);
    std::vector<std::string> pictures;
    for (int i = 0; i < 3; ++i) {
        pictures.push_back(folder.WriteFile("p" + std::to_string(i) + ".bmp",
                                            testsupport::bmp24(5 + i, 4, [](int x, int y) { return x * 40u + y; })));
        fs::permissions(pictures.back(), fs::perms::all);
    }
    // A copy of the program, which that user can run wherever the build is.
    const std::string program = folder / "qvtarvel-convert";
    fs::copy_file(QV_CONVERT_PROGRAM, program);
    fs::permissions(program, fs::perms::all);
    std::string command = ::geteuid() == 0 ? "setpriv --reuid=65534 --regid=65534 --clear-groups " : "";
    // LeakSanitizer needs a thread of its own at exit, which the limit forbids.
    command += "env ASAN_OPTIONS=detect_leaks=0 prlimit --nproc=1 '" + program + "' -q -j 2";
    for (const std::string& picture : pictures)
        command += " '" + picture + "'";
    const int status = std::system((command + " 2>" + (folder / "err.txt")).c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "status " << status << ": " << qvtest::ReadFileText(folder / "err.txt");
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(fs::is_regular_file(folder / ("p" + std::to_string(i) + ".ico"))) << i;
}

} // namespace
