#pragma once
// A write stream that replaces a file atomically. The bytes go to a temporary
// file in the target's folder; Commit puts it in the target's place once
// everything was written. Without a successful Commit the temporary file goes
// and the target stays exactly as it was: an existing file keeps its bytes, a
// missing one is not created. A target that is a symbolic link stays one,
// whether the file it names exists or not: that file is replaced or created,
// in its own folder.
//
// Where the file system allows it the temporary file has no name at all
// (O_TMPFILE) until Commit links it in: a program killed at any moment, even
// by SIGKILL, leaves nothing of it. A target that already exists cannot be
// replaced by a link, so the complete file is linked under a hidden name and
// renamed over it in the same breath; SIGKILL between those two calls leaves
// that hidden, complete file beside the untouched old one. Elsewhere the
// temporary file is a hidden named one from the start. Hidden names are listed
// for the stop-signal handler of platform/pending_names.h, so a program that
// installs it and is stopped by SIGINT, SIGTERM or SIGHUP removes them.

#include "platform/result.h"
#include "platform/stream.h"

#include <optional>
#include <string>

namespace platform {

class TAtomicFileStream final : public TStream {
public:
    enum class Temporary {
        Unnamed, // without a name until Commit; a named one where the file system refuses
        Named,   // a hidden named file from the start
    };

    // Creates the temporary file beside the file `target` names (see
    // WrittenFile: a symbolic link stays and the file it names is replaced or
    // created). When that fails, or the target is a folder, not a regular
    // file, or a file this process may not write, IsOpen is false, every
    // write writes nothing and Diagnostic says why; a reason about the target
    // itself ("it is a folder") does not repeat its name.
    explicit TAtomicFileStream(std::string target, Temporary kind = Temporary::Unnamed);
    ~TAtomicFileStream() override;
    TAtomicFileStream(const TAtomicFileStream&) = delete;
    TAtomicFileStream& operator=(const TAtomicFileStream&) = delete;

    std::int64_t Read(void* buffer, std::int64_t count) override;
    // Writes at the position and then cuts the file off at the new position,
    // so the file always ends with the last bytes written.
    std::int64_t Write(const void* buffer, std::int64_t count) override;
    std::int64_t Seek(std::int64_t offset, SeekOrigin origin) override;
    std::int64_t Size() const override;

    bool IsOpen() const { return fd_ >= 0; }
    // True once a write came back short or the file could not be cut.
    bool WriteFailed() const { return writeFailed_; }
    // Flush, then Publish, then the folder flushed: durable once it returns
    // true. On failure the temporary file is removed; a folder that cannot be
    // flushed fails it too, with the new file already in the target's place.
    bool Commit();

    // Commit in its steps, for a caller that flushes files off its main path
    // and the folder once for many files. A crash leaves the old target or the
    // whole new one as long as Publish only follows a successful Flush.
    //
    // Starts writing the file's bytes to the disk without waiting for them,
    // so that the Flush of many files costs little more than that of one.
    void StartFlush();
    // Gives the file the permissions of a new file (or of the file it
    // replaces) and flushes it to the disk. Refuses after a failed write.
    bool Flush();
    // Puts the file in the target's place; the folder is not flushed.
    bool Publish();
    // The folder that Publish changes, to flush with FlushFolder.
    std::string Folder() const;

    // Removes the temporary file; the target is left alone.
    void Discard();

    // Why opening, writing or committing failed; empty when nothing failed.
    const std::string& Diagnostic() const { return diagnostic_; }
    // The file that Commit replaces or creates: the end of `target`'s links.
    const std::string& Target() const { return target_; }
    // The named temporary file; empty when there is none (none yet, or an unnamed one).
    const std::string& TemporaryPath() const { return temporaryPath_; }

private:
    void Fail(const std::string& what, int code);
    bool OpenUnnamed(const std::string& folder);
    bool OpenNamed(const std::string& folder);
    bool LinkUnnamed();
    std::string Describe() const;

    std::string target_;
    std::string temporaryPath_;
    std::string diagnostic_;
    int fd_ = -1;
    int pendingSlot_ = -1; // the temporary name's entry in the stop-signal list
    bool unnamed_ = false;
    bool flushed_ = false;
    bool writeFailed_ = false;
};

// The file that writing to `path` replaces or creates: `path` itself, or the
// end of its chain of symbolic links, which need not exist (a dangling link is
// written through, and stays). A relative link is read from the link's own
// folder. A chain longer than the kernel follows, a loop among them, fails.
Expected<std::string> WrittenFile(const std::string& path);

// "not a regular file" when `target` (a link followed) is a FIFO, socket or
// device: such a file is never replaced by one of the same name, and the
// stream refuses it when it opens. A caller may ask first, before it spends
// anything on the bytes. Nothing for a regular file, a folder or no file.
std::optional<std::string> SpecialFileProblem(const std::string& target);

// Flushes a folder's entries (a rename or link in it) to the disk; why not
// when the folder cannot be opened or flushed. Until that succeeds, a file
// put in the folder is there but may be lost in a crash. A folder that cannot
// be asked (one the user may not read, a file system without folder flushes)
// counts as flushed: its renames are as durable as the file system makes them.
Outcome FlushFolder(const std::string& folder);

// For tests: while one lives, every folder flush of this process (Commit's
// included) fails with `error`, an errno value, as a failing disk makes it fail.
class TFolderFlushFault {
public:
    explicit TFolderFlushFault(int error);
    ~TFolderFlushFault();
    TFolderFlushFault(const TFolderFlushFault&) = delete;
    TFolderFlushFault& operator=(const TFolderFlushFault&) = delete;
};

} // namespace platform
