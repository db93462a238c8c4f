#pragma once
// A write stream that replaces a file atomically. The bytes go to a temporary
// file in the target's folder; Commit renames it over the target once
// everything was written. Without a successful Commit the temporary file is
// removed and the target stays exactly as it was: an existing file keeps its
// bytes, a missing one is not created.

#include "platform/stream.h"

#include <string>

namespace platform {

class TAtomicFileStream final : public TStream {
public:
    // Creates the temporary file beside `target`. When that fails, or the
    // target is a folder or a file this process may not write, IsOpen is
    // false, every write writes nothing and Error says why.
    explicit TAtomicFileStream(std::string target);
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
    // Gives the file the permissions of a new file (or of the file it
    // replaces), flushes it to the disk and renames it over the target.
    // Refuses after a failed write. On failure the temporary file is removed.
    bool Commit();
    // Removes the temporary file; the target is left alone.
    void Discard();

    // Why opening, writing or committing failed; empty when nothing failed.
    const std::string& Diagnostic() const { return diagnostic_; }
    // The file that Commit replaces (a link to a file is followed).
    const std::string& Target() const { return target_; }
    // The temporary file, empty when there is none.
    const std::string& TemporaryPath() const { return temporaryPath_; }

private:
    void Fail(const std::string& what, int code);

    std::string target_;
    std::string temporaryPath_;
    std::string diagnostic_;
    int fd_ = -1;
    bool writeFailed_ = false;
};

} // namespace platform
