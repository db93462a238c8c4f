/*
 * Implements the stream kinds over a position kept in TStream. Memory streams read and write a
 * byte vector, which grows on writes. File streams read with pread at that position, so the
 * descriptor's own offset is never used and Seek only changes the number. OpenRegularFile is the
 * single gate for files: both the stdio opener and the stream opener go through it.
 */
#include "platform/stream.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <new>
#include <stdexcept>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// Upper bound for any position; Write clamps its count and Read stops its loop so that position
// plus count never overflows.
constexpr std::int64_t kMaxPosition = std::numeric_limits<std::int64_t>::max();
// Largest single pread; the kernel transfers at most about 2 GiB per call anyway.
constexpr std::int64_t kMaxSingleRead = std::int64_t{1} << 30;
constexpr std::int64_t kCopyChunk = 64 * 1024;

// The position `offset` bytes from `base`, or -1 when it would be negative or overflow.
std::int64_t OffsetPosition(std::int64_t base, std::int64_t offset)
{
    std::int64_t result = 0;
    // Negative results are refused too: base 10 with offset -20 gives -10, and so -1.
    if (__builtin_add_overflow(base, offset, &result) || result < 0) {
        return -1;
    }
    return result;
}

std::int64_t BaseOf(SeekOrigin origin, std::int64_t position, std::int64_t size)
{
    switch (origin) {
    case SeekOrigin::Begin:
        return 0;
    case SeekOrigin::Current:
        return position;
    case SeekOrigin::End:
        return size;
    }
    return 0;
}

} // namespace

// ---- TStream ---------------------------------------------------------------

std::int64_t TStream::Position() const
{
    return position_;
}

void TStream::SetPosition(std::int64_t position)
{
    Seek(position, SeekOrigin::Begin);
}

std::int64_t TStream::CopyFrom(TStream& source, std::int64_t count)
{
    if (count <= 0) {
        return 0;
    }
    // The buffer is no larger than the copy, so a 100-byte copy allocates 100 bytes, and a
    // 100000-byte copy runs as 65536 bytes then 34464.
    std::vector<std::uint8_t> buffer(static_cast<std::size_t>(std::min(count, kCopyChunk)));
    std::int64_t total = 0;
    while (total < count) {
        const std::int64_t want = std::min(count - total, kCopyChunk);
        const std::int64_t got = source.Read(buffer.data(), want);
        if (got <= 0) {
            break;
        }
        const std::int64_t written = Write(buffer.data(), got);
        total += std::max<std::int64_t>(written, 0);
        if (written < got) {
            // Leave the source just after the bytes that actually arrived here.
            source.Seek(std::max<std::int64_t>(written, 0) - got, SeekOrigin::Current);
            break;
        }
        // A short read means the source has run out, so there is no point asking again.
        if (got < want) {
            break;
        }
    }
    return total;
}

// ---- TMemoryStream ---------------------------------------------------------

TMemoryStream::TMemoryStream(std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes)) {}

std::int64_t TMemoryStream::Read(void* buffer, std::int64_t count)
{
    const std::int64_t size = Size();
    if (count <= 0 || buffer == nullptr || position_ >= size) {
        return 0;
    }
    const std::int64_t n = std::min(count, size - position_);
    std::memcpy(buffer, bytes_.data() + position_, static_cast<std::size_t>(n));
    position_ += n;
    return n;
}

std::int64_t TMemoryStream::Write(const void* buffer, std::int64_t count)
{
    if (count <= 0 || buffer == nullptr) {
        return 0;
    }
    // Clamped so that end cannot overflow; a clamped count is what the call reports.
    count = std::min(count, kMaxPosition - position_);
    const std::int64_t end = position_ + count;
    if (end > Size()) {
        // Writing 2 bytes at position 10 of a 4-byte stream grows it to 12 bytes, with bytes 4 to
        // 9 zero.
        try {
            // A position past the end leaves a zero-filled hole before the new bytes.
            bytes_.resize(static_cast<std::size_t>(end));
        } catch (const std::bad_alloc&) {
            // When the vector cannot grow, the write reports 0 and the position stays where it
            // was.
            return 0;
        } catch (const std::length_error&) {
            return 0;
        }
    }
    std::memcpy(bytes_.data() + position_, buffer, static_cast<std::size_t>(count));
    position_ = end;
    return count;
}

std::int64_t TMemoryStream::Seek(std::int64_t offset, SeekOrigin origin)
{
    const std::int64_t target = OffsetPosition(BaseOf(origin, position_, Size()), offset);
    if (target < 0) {
        return -1;
    }
    position_ = target;
    return position_;
}

std::int64_t TMemoryStream::Size() const
{
    return static_cast<std::int64_t>(bytes_.size());
}

void TMemoryStream::Clear()
{
    bytes_.clear();
    bytes_.shrink_to_fit();
    position_ = 0;
}

// ---- TFileStream -----------------------------------------------------------

int OpenRegularFile(const std::string& path)
{
    // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer,
    // and a device may wait for its hardware. Reads of a regular file ignore it.
    int fd = -1;
    do {
        // O_NOCTTY keeps a terminal from becoming the controlling terminal, and O_CLOEXEC keeps
        // the descriptor out of child processes.
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        return -1;
    }
    // Decided on what was opened, not on an earlier look at the name, which may have changed since.
    struct stat info {};
    int refusal = 0;
    if (::fstat(fd, &info) != 0) {
        refusal = errno;
    } else if (S_ISDIR(info.st_mode)) {
        refusal = EISDIR; // a folder is not a file to read, as on Windows
    } else if (!S_ISREG(info.st_mode)) {
        refusal = kNotRegularFile;
    }
    if (refusal != 0) {
        ::close(fd);
        // Set after close, which may itself change errno, so callers see the reason for the
        // refusal.
        errno = refusal;
        return -1;
    }
    return fd;
}

UniqueStdioFile OpenRegularStdioFile(const std::string& path)
{
    const int fd = OpenRegularFile(path);
    if (fd < 0) {
        return {};
    }
    // fdopen owns the descriptor on success; on failure the descriptor is closed here, keeping
    // fdopen's errno.
    UniqueStdioFile file(::fdopen(fd, "rb"));
    if (!file) {
        const int error = errno;
        ::close(fd);
        errno = error;
    }
    return file;
}

TFileStream::TFileStream(int fd, int openError) : fd_(fd), openError_(openError) {}

TFileStream TFileStream::OpenRead(const std::string& path)
{
    const int fd = OpenRegularFile(path);
    // errno is read right after the failed open, before anything else can change it.
    return fd >= 0 ? TFileStream(fd, 0) : TFileStream(-1, errno);
}

TFileStream::TFileStream(TFileStream&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), openError_(other.openError_)
{
    position_ = std::exchange(other.position_, 0);
}

TFileStream& TFileStream::operator=(TFileStream&& other) noexcept
{
    if (this != &other) {
        // The descriptor held so far is closed before the other's is taken over.
        if (fd_ >= 0) {
            ::close(fd_);
        }
        fd_ = std::exchange(other.fd_, -1);
        openError_ = other.openError_;
        position_ = std::exchange(other.position_, 0);
    }
    return *this;
}

TFileStream::~TFileStream()
{
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

std::int64_t TFileStream::Read(void* buffer, std::int64_t count)
{
    if (count <= 0 || buffer == nullptr || fd_ < 0) {
        return 0;
    }
    auto* out = static_cast<std::uint8_t*>(buffer);
    std::int64_t done = 0;
    // The second condition keeps position plus done within int64: reading stops rather than
    // passing kMaxPosition.
    while (done < count && position_ <= kMaxPosition - done) {
        const std::int64_t want = std::min(count - done, kMaxSingleRead);
        // Each call reads at most 1 GiB at an absolute offset, and pread leaves the descriptor's
        // own offset alone.
        const ssize_t got = ::pread(fd_, out + done, static_cast<std::size_t>(want),
                                    static_cast<off_t>(position_ + done));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            break; // end of file or a read error: report what arrived
        }
        done += got;
    }
    // The position moves once, by everything read, even when an error cut the loop short.
    position_ += done;
    return done;
}

std::int64_t TFileStream::Write(const void* /*buffer*/, std::int64_t /*count*/)
{
    return 0; // opened for reading only
}

std::int64_t TFileStream::Seek(std::int64_t offset, SeekOrigin origin)
{
    // Only End needs the file's size, so fstat is called just for that origin.
    const std::int64_t base = origin == SeekOrigin::End ? Size() : BaseOf(origin, position_, 0);
    const std::int64_t target = OffsetPosition(base, offset);
    if (target < 0) {
        return -1;
    }
    position_ = target;
    return position_;
}

std::int64_t TFileStream::Size() const
{
    if (fd_ < 0) {
        return 0;
    }
    struct stat info {};
    if (::fstat(fd_, &info) != 0) {
        return 0;
    }
    return static_cast<std::int64_t>(info.st_size);
}

} // namespace platform
