#pragma once
// Byte streams of the window toolkit's kind: read, write, seek, position and
// size. Readers work on any TStream; files and memory blocks are the two kinds.

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace platform {

enum class SeekOrigin { Begin, Current, End };

class TStream {
public:
    TStream() = default;
    TStream(const TStream&) = delete;
    TStream& operator=(const TStream&) = delete;
    virtual ~TStream() = default;

    // Returns the number of bytes actually read (0 at the end or on failure).
    virtual std::int64_t Read(void* buffer, std::int64_t count) = 0;
    // Returns the number of bytes actually written.
    virtual std::int64_t Write(const void* buffer, std::int64_t count) = 0;
    // Returns the new position, or -1 when the position would be negative (it is then unchanged).
    // Seeking past the end is allowed; reads there return 0 bytes.
    virtual std::int64_t Seek(std::int64_t offset, SeekOrigin origin) = 0;
    virtual std::int64_t Size() const = 0;

    std::int64_t Position() const;
    void SetPosition(std::int64_t position);
    // Copies up to `count` bytes from the source's position to this stream's; returns the count copied.
    std::int64_t CopyFrom(TStream& source, std::int64_t count);

protected:
    std::int64_t position_ = 0;
};

class TMemoryStream final : public TStream {
public:
    TMemoryStream() = default;
    explicit TMemoryStream(std::vector<std::uint8_t> bytes);

    std::int64_t Read(void* buffer, std::int64_t count) override;
    std::int64_t Write(const void* buffer, std::int64_t count) override;
    std::int64_t Seek(std::int64_t offset, SeekOrigin origin) override;
    std::int64_t Size() const override;

    const std::vector<std::uint8_t>& Bytes() const { return bytes_; }
    void Clear();

private:
    std::vector<std::uint8_t> bytes_;
};

// The error a FIFO, socket or device gives where a regular file is wanted.
// Linux has no code of its own for it; this is the one mmap gives such files.
inline constexpr int kNotRegularFile = ENODEV;

// Opens a regular file for reading without ever blocking: a FIFO, socket or
// device is refused (kNotRegularFile), a folder too (EISDIR), and never waited
// on. Returns the descriptor, or -1 with errno set.
int OpenRegularFile(const std::string& path);

struct StdioFileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using UniqueStdioFile = std::unique_ptr<std::FILE, StdioFileCloser>;

// The same as a stdio file, for libraries that read through one (libjpeg).
// Empty with errno set when it cannot be opened.
UniqueStdioFile OpenRegularStdioFile(const std::string& path);

// A file opened for reading, shared for reading. A file that cannot be opened
// reads as zero bytes, and so does anything but a regular file (see
// OpenRegularFile); IsOpen tells the two apart for callers that need to.
class TFileStream final : public TStream {
public:
    static TFileStream OpenRead(const std::string& path);
    TFileStream(TFileStream&& other) noexcept;
    TFileStream& operator=(TFileStream&& other) noexcept;
    ~TFileStream() override;

    std::int64_t Read(void* buffer, std::int64_t count) override;
    std::int64_t Write(const void* buffer, std::int64_t count) override;
    std::int64_t Seek(std::int64_t offset, SeekOrigin origin) override;
    std::int64_t Size() const override;

    bool IsOpen() const { return fd_ >= 0; }
    // errno of the failed open, 0 when the file is open.
    int OpenError() const { return openError_; }

private:
    TFileStream(int fd, int openError);
    int fd_ = -1;
    int openError_ = 0;
};

} // namespace platform
