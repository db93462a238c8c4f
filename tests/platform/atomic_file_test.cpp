// The atomic write stream: the target changes only on a successful Commit, and
// then all at once; a failure leaves neither a changed target nor a stray file.

#include "platform/atomic_file.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using platform::SeekOrigin;
using platform::TAtomicFileStream;
using Bytes = std::vector<std::uint8_t>;

// A folder of its own for each test.
class TempFolder : public qvtest::TempFolder {
public:
    TempFolder() : qvtest::TempFolder("qv-atomic-") {}
};

std::string ReadText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteText(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

std::int64_t Put(TAtomicFileStream& stream, const std::string& text)
{
    return stream.Write(text.data(), static_cast<std::int64_t>(text.size()));
}

unsigned ModeOf(const std::string& path)
{
    struct stat info {};
    ::stat(path.c_str(), &info);
    return info.st_mode & 07777;
}

TEST(AtomicFileStream, CommitReplacesTheTargetWithExactlyTheBytesWritten)
{
    const TempFolder folder;
    const std::string target = folder / "target.ico";
    WriteText(target, std::string(5000, 'x'));
    ::chmod(target.c_str(), 0640);

    TAtomicFileStream stream(target);
    ASSERT_TRUE(stream.IsOpen()) << stream.Diagnostic();
    EXPECT_EQ(Put(stream, "new bytes"), 9);
    EXPECT_EQ(ReadText(target), std::string(5000, 'x')) << "the target is untouched until Commit";
    ASSERT_TRUE(stream.Commit()) << stream.Diagnostic();

    EXPECT_EQ(folder.Snapshot(), (std::map<std::string, std::string>{{"target.ico", "new bytes"}}));
    EXPECT_EQ(ModeOf(target), 0640u) << "a replaced file keeps its permissions";
}

TEST(AtomicFileStream, ANewFileGetsTheModeOfAnyNewFile)
{
    const TempFolder folder;
    const mode_t saved = ::umask(027);
    {
        TAtomicFileStream stream(folder / "fresh.ico");
        Put(stream, "abc");
        EXPECT_TRUE(stream.Commit()) << stream.Diagnostic();
    }
    ::umask(saved);
    EXPECT_EQ(ModeOf(folder / "fresh.ico"), 0640u);
}

TEST(AtomicFileStream, WithoutCommitTheTargetStaysAsItWas)
{
    const TempFolder folder;
    WriteText(folder / "old.ico", "old");
    const auto before = folder.Snapshot();
    for (const char* name : {"old.ico", "new.ico"}) {
        SCOPED_TRACE(name);
        {
            TAtomicFileStream stream(folder / name);
            ASSERT_TRUE(stream.IsOpen()) << stream.Diagnostic();
            Put(stream, "partial");
        }
        EXPECT_EQ(folder.Snapshot(), before);
    }
}

TEST(AtomicFileStream, EveryWriteCutsTheFileAtThePosition)
{
    const TempFolder folder;
    TAtomicFileStream stream(folder / "cut.bin");
    Put(stream, "0123456789");
    stream.Seek(4, SeekOrigin::Begin);
    Put(stream, "ab");
    EXPECT_EQ(stream.Size(), 6);
    EXPECT_EQ(stream.Position(), 6);

    stream.SetPosition(0);
    char back[6] = {};
    EXPECT_EQ(stream.Read(back, 6), 6);
    EXPECT_EQ(std::string(back, 6), "0123ab");
    ASSERT_TRUE(stream.Commit()) << stream.Diagnostic();
    EXPECT_EQ(ReadText(folder / "cut.bin"), "0123ab");
}

TEST(AtomicFileStream, PlacesThatCannotTakeAFileLeaveNothingBehind)
{
    const TempFolder folder;
    WriteText(folder / "plain", "p");
    fs::create_directory(folder.path() / "taken");
    const auto before = folder.Snapshot();
    for (const char* name : {"missing/x.ico", "plain/x.ico", "taken"}) {
        SCOPED_TRACE(name);
        TAtomicFileStream stream(folder / name);
        EXPECT_FALSE(stream.IsOpen());
        EXPECT_NE(stream.Diagnostic(), "");
        EXPECT_EQ(Put(stream, "abc"), 0);
        EXPECT_TRUE(stream.WriteFailed());
        EXPECT_FALSE(stream.Commit());
        EXPECT_NE(stream.Diagnostic(), "");
        EXPECT_EQ(folder.Snapshot(), before);
    }
}

TEST(AtomicFileStream, AReadOnlyFolderLeavesNothingBehind)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "running as root, whom folder permissions do not stop; "
                        "the missing-folder and not-a-folder cases cover the failure";
    const TempFolder folder;
    fs::permissions(folder.path(), fs::perms::owner_read | fs::perms::owner_exec);
    TAtomicFileStream stream(folder / "x.ico");
    EXPECT_FALSE(stream.IsOpen());
    EXPECT_NE(stream.Diagnostic().find("ermission"), std::string::npos) << stream.Diagnostic();
    EXPECT_FALSE(stream.Commit());
    EXPECT_TRUE(folder.Snapshot().empty());
}

TEST(AtomicFileStream, AReadOnlyTargetIsNotReplaced)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "running as root, who may write any file";
    const TempFolder folder;
    WriteText(folder / "locked.ico", "locked");
    ::chmod((folder / "locked.ico").c_str(), 0444);
    const auto before = folder.Snapshot();

    TAtomicFileStream stream(folder / "locked.ico");
    EXPECT_FALSE(stream.IsOpen());
    EXPECT_EQ(Put(stream, "abc"), 0);
    EXPECT_FALSE(stream.Commit());
    EXPECT_NE(stream.Diagnostic().find("ermission"), std::string::npos) << stream.Diagnostic();
    EXPECT_EQ(folder.Snapshot(), before);
}

TEST(AtomicFileStream, AWriteTheDiskRefusesMakesCommitRefuse)
{
    const TempFolder folder;
    WriteText(folder / "kept.ico", "kept");
    const auto before = folder.Snapshot();

    TAtomicFileStream stream(folder / "kept.ico");
    ASSERT_TRUE(stream.IsOpen()) << stream.Diagnostic();
    std::int64_t written = 0;
    {
        const qvtest::FileSizeLimit limit(100); // as a full disk would
        written = Put(stream, std::string(300, 'z'));
    }
    EXPECT_EQ(written, 100);
    EXPECT_TRUE(stream.WriteFailed());
    EXPECT_FALSE(stream.Commit());
    EXPECT_NE(stream.Diagnostic(), "");
    EXPECT_EQ(folder.Snapshot(), before);
}

TEST(AtomicFileStream, ReplacingThroughALinkChangesTheFileItNames)
{
    const TempFolder folder;
    WriteText(folder / "real.ico", "old");
    fs::create_symlink("real.ico", folder.path() / "link.ico");

    TAtomicFileStream stream(folder / "link.ico");
    Put(stream, "new");
    ASSERT_TRUE(stream.Commit()) << stream.Diagnostic();

    EXPECT_EQ(folder.Snapshot(),
              (std::map<std::string, std::string>{{"real.ico", "new"}, {"link.ico", "-> real.ico"}}));
}

} // namespace
