// The atomic write stream: the target changes only on a successful Commit, and
// then all at once; a failure leaves neither a changed target nor a stray file.

#include "platform/atomic_file.h"
#include "platform/path_text.h"
#include "tests/support/file_contents.h"
#include "tests/support/special_files.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <fcntl.h>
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
    // Each test gets a fresh folder under this prefix, and Snapshot compares the whole folder, so
    // a temporary file left behind would show up as an extra entry.
    TempFolder() : qvtest::TempFolder("qv-atomic-") {}
};

// The ofstream is a temporary that closes at the end of the statement, so the file is complete on
// disk before the stream under test opens it.
void WriteText(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

// Returns the byte count the stream accepted: the tests expect 9 for a good write, 0 on a stream
// that failed to open, and 100 under a 100-byte size limit.
std::int64_t Put(TAtomicFileStream& stream, const std::string& text)
{
    return stream.Write(text.data(), static_cast<std::int64_t>(text.size()));
}

// Every case holds for both kinds of temporary file.
class AtomicFileStream : public testing::TestWithParam<TAtomicFileStream::Temporary> {};

// Every TEST_P below runs twice, once for each kind of temporary file, and the name generator adds
// the suffix Unnamed or Named.
INSTANTIATE_TEST_SUITE_P(Kinds, AtomicFileStream,
                         testing::Values(TAtomicFileStream::Temporary::Unnamed, TAtomicFileStream::Temporary::Named),
                         [](const auto& kind) {
                             return kind.param == TAtomicFileStream::Temporary::Unnamed ? "Unnamed" : "Named";
                         });

// The mask 07777 keeps the permission bits plus setuid, setgid and sticky. If stat fails, the
// zeroed struct gives 0, so a missing file fails any mode check.
unsigned ModeOf(const std::string& path)
{
    struct stat info {};
    ::stat(path.c_str(), &info);
    return info.st_mode & 07777;
}

TEST_P(AtomicFileStream, CommitReplacesTheTargetWithExactlyTheBytesWritten)
{
    const TempFolder folder;
    const std::string target = folder / "target.ico";
    // The old content (5000 bytes) is much longer than the new one (9 bytes), so if the file were
    // overwritten in place rather than replaced, the leftover tail would make the Snapshot
    // comparison fail.
    WriteText(target, std::string(5000, 'x'));
    ::chmod(target.c_str(), 0640);

    TAtomicFileStream stream(target, GetParam());
    ASSERT_TRUE(stream.IsOpen()) << stream.Diagnostic();
    EXPECT_EQ(Put(stream, "new bytes"), 9);
    EXPECT_EQ(qvtest::ReadFileText(target), std::string(5000, 'x')) << "the target is untouched until Commit";
    ASSERT_TRUE(stream.Commit()) << stream.Diagnostic();

    EXPECT_EQ(folder.Snapshot(), (std::map<std::string, std::string>{{"target.ico", "new bytes"}}));
    // The file was set to 0640 before the stream opened it; the replacement must carry that mode,
    // not the mode of a freshly made temporary.
    EXPECT_EQ(ModeOf(target), 0640u) << "a replaced file keeps its permissions";
}

TEST_P(AtomicFileStream, ANewFileGetsTheModeOfAnyNewFile)
{
    const TempFolder folder;
    // With umask 027 a new file gets 0666 & ~027 = 0640. The check after the block shows the
    // committed file took that mode, as any new file would.
    const mode_t saved = ::umask(027);
    {
        TAtomicFileStream stream(folder / "fresh.ico", GetParam());
        Put(stream, "abc");
        EXPECT_TRUE(stream.Commit()) << stream.Diagnostic();
    }
    ::umask(saved);
    EXPECT_EQ(ModeOf(folder / "fresh.ico"), 0640u);
}

TEST_P(AtomicFileStream, WithoutCommitTheTargetStaysAsItWas)
{
    const TempFolder folder;
    WriteText(folder / "old.ico", "old");
    // The snapshot is taken once: for "old.ico" the content must still be "old", and for "new.ico"
    // no entry may appear.
    const auto before = folder.Snapshot();
    for (const char* name : {"old.ico", "new.ico"}) {
        SCOPED_TRACE(name);
        {
            TAtomicFileStream stream(folder / name, GetParam());
            ASSERT_TRUE(stream.IsOpen()) << stream.Diagnostic();
            // The stream is destroyed at the end of the block without a Commit, which must discard
            // everything written.
            Put(stream, "partial");
        }
        EXPECT_EQ(folder.Snapshot(), before);
    }
}

TEST_P(AtomicFileStream, EveryWriteCutsTheFileAtThePosition)
{
    const TempFolder folder;
    TAtomicFileStream stream(folder / "cut.bin", GetParam());
    Put(stream, "0123456789");
    // Trace: "0123456789" is written, then "ab" at offset 4 gives "0123ab". Both size and position
    // are 6, not 10, because each write cuts the file at its end.
    stream.Seek(4, SeekOrigin::Begin);
    Put(stream, "ab");
    EXPECT_EQ(stream.Size(), 6);
    EXPECT_EQ(stream.Position(), 6);

    stream.SetPosition(0);
    char back[6] = {};
    // Reads go through the same stream before Commit, so it sees its own uncommitted bytes.
    EXPECT_EQ(stream.Read(back, 6), 6);
    EXPECT_EQ(std::string(back, 6), "0123ab");
    ASSERT_TRUE(stream.Commit()) << stream.Diagnostic();
    EXPECT_EQ(qvtest::ReadFileText(folder / "cut.bin"), "0123ab");
}

TEST_P(AtomicFileStream, PlacesThatCannotTakeAFileLeaveNothingBehind)
{
    const TempFolder folder;
    WriteText(folder / "plain", "p");
    fs::create_directory(folder.path() / "taken");
    // Never replaced by a file: a FIFO or socket in the icon's place stays what it is.
    qvtest::MakeFifo(folder / "fifo.ico");
    qvtest::MakeSocket(folder / "socket.ico");
    const auto before = folder.Snapshot();
    // A missing parent folder, a parent that is a plain file, a target that is a folder, a FIFO
    // and a socket.
    for (const char* name : {"missing/x.ico", "plain/x.ico", "taken", "fifo.ico", "socket.ico"}) {
        SCOPED_TRACE(name);
        TAtomicFileStream stream(folder / name, GetParam());
        EXPECT_FALSE(stream.IsOpen());
        EXPECT_NE(stream.Diagnostic(), "");
        if (std::string_view(name).ends_with("fifo.ico") || std::string_view(name).ends_with("socket.ico")) {
            EXPECT_NE(stream.Diagnostic().find("not a regular file"), std::string::npos) << stream.Diagnostic();
        }
        // Writing to a stream that never opened takes no bytes and latches WriteFailed, and Commit
        // still refuses.
        EXPECT_EQ(Put(stream, "abc"), 0);
        EXPECT_TRUE(stream.WriteFailed());
        EXPECT_FALSE(stream.Commit());
        EXPECT_NE(stream.Diagnostic(), "");
        EXPECT_EQ(folder.Snapshot(), before);
    }
}

TEST_P(AtomicFileStream, AReadOnlyFolderLeavesNothingBehind)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "running as root, whom folder permissions do not stop; "
                        "the missing-folder and not-a-folder cases cover the failure";
    const TempFolder folder;
    // With read and execute only, nothing can be created in the folder, so no temporary file can
    // be made. "ermission" matches the reason whether or not it is capitalised.
    fs::permissions(folder.path(), fs::perms::owner_read | fs::perms::owner_exec);
    TAtomicFileStream stream(folder / "x.ico", GetParam());
    EXPECT_FALSE(stream.IsOpen());
    EXPECT_NE(stream.Diagnostic().find("ermission"), std::string::npos) << stream.Diagnostic();
    EXPECT_FALSE(stream.Commit());
    EXPECT_TRUE(folder.Snapshot().empty());
}

TEST_P(AtomicFileStream, AReadOnlyTargetIsNotReplaced)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "running as root, who may write any file";
    const TempFolder folder;
    WriteText(folder / "locked.ico", "locked");
    ::chmod((folder / "locked.ico").c_str(), 0444);
    const auto before = folder.Snapshot();

    // The folder is writable, so a rename could replace the file, yet the stream refuses at open
    // because the target itself is read-only.
    TAtomicFileStream stream(folder / "locked.ico", GetParam());
    EXPECT_FALSE(stream.IsOpen());
    EXPECT_EQ(Put(stream, "abc"), 0);
    EXPECT_FALSE(stream.Commit());
    EXPECT_NE(stream.Diagnostic().find("ermission"), std::string::npos) << stream.Diagnostic();
    EXPECT_EQ(folder.Snapshot(), before);
}

TEST_P(AtomicFileStream, AWriteTheDiskRefusesMakesCommitRefuse)
{
    const TempFolder folder;
    WriteText(folder / "kept.ico", "kept");
    const auto before = folder.Snapshot();

    TAtomicFileStream stream(folder / "kept.ico", GetParam());
    ASSERT_TRUE(stream.IsOpen()) << stream.Diagnostic();
    std::int64_t written = 0;
    {
        // The limit lasts only for this write: 300 bytes are offered, 100 are taken, and the
        // failure is latched so the later Commit refuses and "kept.ico" stays "kept".
        const qvtest::FileSizeLimit limit(100); // as a full disk would
        written = Put(stream, std::string(300, 'z'));
    }
    EXPECT_EQ(written, 100);
    EXPECT_TRUE(stream.WriteFailed());
    EXPECT_FALSE(stream.Commit());
    EXPECT_NE(stream.Diagnostic(), "");
    EXPECT_EQ(folder.Snapshot(), before);
}

// A link stays a link whether the file it names exists or not: that file gets
// the bytes, in its own folder, however many links lead there.
TEST_P(AtomicFileStream, ALinkIsWrittenThroughAndStays)
{
    using Snapshot = std::map<std::string, std::string>;
    const struct {
        const char* name;
        std::vector<std::pair<std::string, std::string>> links; // name, what it holds; the first is written to
        std::string file;                                      // the file that gets the bytes
        Snapshot after;
    } cases[] = {
        {"to an existing file", {{"link.ico", "real.ico"}}, "real.ico",
         {{"real.ico", "new"}, {"link.ico", "-> real.ico"}, {"b", "<folder>"}}},
        {"to a missing file", {{"link.ico", "gone.ico"}}, "gone.ico",
         {{"real.ico", "old"}, {"gone.ico", "new"}, {"link.ico", "-> gone.ico"}, {"b", "<folder>"}}},
        // Each relative link is read from its own folder, not from where the chain started.
        {"a chain across folders to a missing file", {{"link.ico", "b/hop.ico"}, {"b/hop.ico", "../b/gone.ico"}},
         "b/gone.ico",
         {{"real.ico", "old"}, {"link.ico", "-> b/hop.ico"}, {"b", "<folder>"}, {"b/hop.ico", "-> ../b/gone.ico"},
          {"b/gone.ico", "new"}}},
        {"a link in a folder to a file beside the first", {{"b/link.ico", "../real.ico"}}, "real.ico",
         {{"real.ico", "new"}, {"b", "<folder>"}, {"b/link.ico", "-> ../real.ico"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TempFolder folder;
        WriteText(folder / "real.ico", "old");
        fs::create_directory(folder / "b");
        // Links are made in order. The kernel reads each relative target from the link's own
        // folder, which is what the chain case relies on.
        for (const auto& [name, holds] : c.links)
            fs::create_symlink(holds, folder / name);

        TAtomicFileStream stream(folder / c.links.front().first, GetParam());
        ASSERT_TRUE(stream.IsOpen()) << stream.Diagnostic();
        // Folder() must be the folder of the final file after following every link. Both sides go
        // through weakly_canonical because the temporary folder's own path may pass through links.
        EXPECT_EQ(fs::weakly_canonical(stream.Folder()), fs::weakly_canonical(folder / c.file).parent_path());
        // An unnamed temporary has an empty path. A named one must sit in the final file's folder,
        // because rename works only within one file system.
        if (!stream.TemporaryPath().empty()) {
            EXPECT_EQ(fs::path(stream.TemporaryPath()).parent_path(), fs::path(stream.Folder()));
        }
        Put(stream, "new");
        ASSERT_TRUE(stream.Commit()) << stream.Diagnostic();
        // In the snapshot a link reads as "-> what it holds" and a folder as "<folder>", so the
        // expected maps prove the links were not replaced by files.
        EXPECT_EQ(folder.Snapshot(), c.after);
    }
}

// A link that leads nowhere a file can be: nothing is written, the reason is
// bare and the links stay as they were.
TEST_P(AtomicFileStream, ALinkThatCannotBeWrittenThroughIsRefused)
{
    const TempFolder folder;
    fs::create_directory(folder / "d");
    fs::create_symlink("loop-b.ico", folder / "loop-a.ico");
    fs::create_symlink("loop-a.ico", folder / "loop-b.ico");
    fs::create_symlink("d", folder / "to-folder.ico");
    // The link resolves to a name whose folder does not exist, so there is nowhere to create the
    // file.
    fs::create_symlink("missing/x.ico", folder / "to-missing-folder.ico");
    // 41 links in a row: one more than the kernel follows.
    for (int i = 0; i <= 40; ++i)
        fs::create_symlink("chain" + std::to_string(i + 1), folder / ("chain" + std::to_string(i)));
    const auto before = folder.Snapshot();
    const struct {
        const char* name;
        std::string reason; // empty: any reason
    } cases[] = {
        {"loop-a.ico", "too many levels of symbolic links"},
        {"chain0", "too many levels of symbolic links"},
        {"to-folder.ico", "it is a folder"},
        {"to-missing-folder.ico", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TAtomicFileStream stream(folder / c.name, GetParam());
        EXPECT_FALSE(stream.IsOpen());
        EXPECT_FALSE(stream.Commit());
        if (c.reason.empty()) {
            EXPECT_NE(stream.Diagnostic(), "");
        } else {
            // An exact match checks that the reason is bare, without the target's path in it.
            EXPECT_EQ(stream.Diagnostic(), c.reason);
        }
        EXPECT_EQ(folder.Snapshot(), before);
    }
    // 40 links are followed, as the kernel follows them.
    {
        // "chain1" through "chain40" are 40 links ending at the missing "chain41". That is within
        // the kernel's limit, whereas "chain0" adds one link too many.
        TAtomicFileStream stream(folder / "chain1", GetParam());
        Put(stream, "end");
        ASSERT_TRUE(stream.Commit()) << stream.Diagnostic();
    }
    EXPECT_EQ(qvtest::ReadFileText(folder / "chain41"), "end");
    // The write goes through to "chain41"; "chain1" itself is still a link.
    EXPECT_TRUE(fs::is_symlink(folder / "chain1"));
}

// The reasons about the target itself leave its name to the caller.
TEST(AtomicFileStreamReasons, AFolderOrAnEmptyNameIsRefusedWithABareReason)
{
    const TempFolder folder;
    fs::create_directory(folder / "taken");
    const struct {
        std::string target;
        const char* reason;
    } cases[] = {
        {folder / "taken", "it is a folder"},
        {folder / "taken/", "it is a folder"},
        {folder / "new/", "it is a folder"},
        {"", "the name is empty"},
    };
    for (const auto& c : cases) {
        // The default temporary kind is used here; these reasons come before any temporary file is
        // made.
        TAtomicFileStream stream(c.target);
        EXPECT_FALSE(stream.IsOpen()) << c.target;
        EXPECT_EQ(stream.Diagnostic(), c.reason) << c.target;
    }
}

// Until Commit an unnamed temporary file is nowhere in the folder, so nothing
// can be left of it; a named one is hidden, and goes on Discard.
TEST_P(AtomicFileStream, TheTemporaryFileHasANameOnlyWhenAskedFor)
{
    const TempFolder folder;
    if (GetParam() == TAtomicFileStream::Temporary::Unnamed) {
        // An O_TMPFILE open on the folder fails on file systems that lack unnamed files, and then
        // the Unnamed case is skipped rather than failed.
        const int probe = ::open(folder.path().c_str(), O_TMPFILE | O_RDWR, 0600);
        if (probe < 0)
            GTEST_SKIP() << "the temporary folder's file system has no unnamed files; the named ones stand in";
        ::close(probe);
    }
    WriteText(folder / "old.ico", "old");
    TAtomicFileStream stream(folder / "old.ico", GetParam());
    ASSERT_TRUE(stream.IsOpen()) << stream.Diagnostic();
    Put(stream, "new");
    // The count is 1 with an unnamed temporary, which has no entry in the folder. It is 2 with a
    // named one: "old.ico" plus the hidden temporary, whose name starts with '.'.
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder.path()))
        ++entries;
    if (GetParam() == TAtomicFileStream::Temporary::Unnamed) {
        EXPECT_EQ(entries, 1u);
        EXPECT_EQ(stream.TemporaryPath(), "");
    } else {
        EXPECT_EQ(entries, 2u);
        EXPECT_EQ(fs::path(stream.TemporaryPath()).parent_path(), folder.path());
        EXPECT_EQ(fs::path(stream.TemporaryPath()).filename().string().front(), '.');
    }
    ASSERT_TRUE(stream.Flush()) << stream.Diagnostic();
    EXPECT_EQ(qvtest::ReadFileText(folder / "old.ico"), "old") << "a flush alone changes nothing";
    // Publish is the step that puts the flushed file in place of "old.ico"; after it the folder
    // holds only the new content.
    ASSERT_TRUE(stream.Publish()) << stream.Diagnostic();
    EXPECT_EQ(folder.Snapshot(), (std::map<std::string, std::string>{{"old.ico", "new"}}));
}

// Once the file is in its place, only the folder's flush makes the new name
// durable: a flush that fails fails the commit, naming the folder.
TEST_P(AtomicFileStream, AFolderThatCannotBeFlushedFailsTheCommit)
{
    const TempFolder folder;
    TAtomicFileStream stream(folder / "new.ico", GetParam());
    Put(stream, "new");
    {
        // The fault lasts only for this Commit and makes the folder flush fail with EIO, which the
        // reason reports as "input/output error".
        const platform::TFolderFlushFault fault(EIO);
        EXPECT_FALSE(stream.Commit());
    }
    EXPECT_EQ(stream.Diagnostic(), "cannot flush the folder \"" + folder.path().string() + "\": input/output error");
    EXPECT_EQ(folder.Snapshot(), (std::map<std::string, std::string>{{"new.ico", "new"}}))
        << "the file is in its place, only not yet durable";
}

TEST(FolderFlush, FailsWhereTheFolderCannotBeOpened)
{
    const TempFolder folder;
    // An empty Outcome means success; when it holds a value, that value carries the failure's
    // diagnostic.
    EXPECT_FALSE(platform::FlushFolder(folder.path().string()).has_value());
    const platform::Outcome missing = platform::FlushFolder(folder / "missing");
    ASSERT_TRUE(missing.has_value());
    EXPECT_EQ(missing->diagnostic,
              "cannot flush the folder \"" + folder / "missing" + "\": no such file or directory");
}

// A drop box (written into, not read) cannot be asked to flush: its icons are
// not failed for it.
TEST(FolderFlush, AFolderTheUserMayNotReadCountsAsFlushed)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "running as root, whom folder permissions do not stop";
    const TempFolder folder;
    const std::string dropBox = folder / "drop";
    fs::create_directory(dropBox);
    // Write and execute without read: the folder cannot be opened for reading, and FlushFolder
    // counts that as flushed.
    fs::permissions(dropBox, fs::perms::owner_write | fs::perms::owner_exec);
    const platform::Outcome flushed = platform::FlushFolder(dropBox);
    // Full permissions are restored before the check, so the folder can still be listed and
    // removed if the expectation fails.
    fs::permissions(dropBox, fs::perms::owner_all);
    EXPECT_FALSE(flushed.has_value()) << flushed->diagnostic;
}

// The folder a stream puts its file in, and flushes.
TEST(FolderFlush, TheFolderOfAPathIsOneThatOpens)
{
    const struct {
        const char* path;
        const char* folder;
    } cases[] = {
        {"x.ico", "."}, {"/x.ico", "/"}, {"a/x.ico", "a"}, {"/a/b/x.ico", "/a/b"}, {"a//x.ico", "a/"}, {"a/", "a"},
    };
    // The worked cases: "x.ico" gives "." and "/x.ico" gives "/". "a//x.ico" gives "a/", since
    // only the last slash is dropped. "a/" gives "a".
    for (const auto& c : cases)
        EXPECT_EQ(platform::FolderPath(c.path), c.folder) << c.path;
}

} // namespace
