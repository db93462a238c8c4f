#include "platform/atomic_file.h"

#include "platform/diagnostic.h"
#include "platform/path_text.h"
#include "platform/pending_names.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <system_error>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr std::int64_t kMaxPosition = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kMaxSingleTransfer = std::int64_t{1} << 30;
constexpr int kNameAttempts = 100;

// The kernel follows at most 40 links in one path; a longer chain is as good as a loop.
constexpr int kMaxLinks = 40;

// What the link at `path` holds; nothing when it cannot be read (it is gone,
// or is no link after all).
std::optional<std::string> LinkText(const std::string& path, std::size_t sizeHint)
{
    // A link's size may be 0 (as in /proc), or grow before it is read: read
    // until the text fits with room to spare.
    std::string text(std::max<std::size_t>(sizeHint + 1, 256), '\0');
    for (;;) {
        const ssize_t got = ::readlink(path.c_str(), text.data(), text.size());
        if (got < 0)
            return std::nullopt;
        if (static_cast<std::size_t>(got) < text.size()) {
            text.resize(static_cast<std::size_t>(got));
            return text;
        }
        text.resize(text.size() * 2);
    }
}

std::string RandomSuffix()
{
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    thread_local std::mt19937_64 generator{std::random_device{}()};
    std::uniform_int_distribution<std::size_t> pick(0, sizeof kLetters - 2);
    std::string suffix(8, 'x');
    for (char& c : suffix)
        c = kLetters[pick(generator)];
    return suffix;
}

// Linking an unnamed file in goes through its entry in /proc, which a chroot or
// a container may lack; without it every temporary file is a named one.
bool CanLinkUnnamedFiles()
{
    static const bool available = ::access("/proc/self/fd", X_OK) == 0;
    return available;
}

std::string HiddenName(const std::string& folder)
{
    return folder + "/.qvtarvel-" + RandomSuffix() + ".tmp";
}

// The error every folder flush fails with while a TFolderFlushFault lives; 0 when none does.
std::atomic<int> injectedFolderFlushError{0};

} // namespace

Expected<std::string> WrittenFile(const std::string& path)
{
    std::string current = path;
    for (int followed = 0; followed <= kMaxLinks; ++followed) {
        struct stat info {};
        if (::lstat(current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
            return current;
        std::optional<std::string> text = LinkText(current, static_cast<std::size_t>(info.st_size));
        if (!text || text->empty())
            return current;
        current = text->front() == '/' ? std::move(*text) : std::string(FolderPart(current)) + *text;
    }
    return Failure{AsPhrase(std::generic_category().message(ELOOP))};
}

std::optional<std::string> SpecialFileProblem(const std::string& target)
{
    struct stat existing {};
    if (::stat(target.c_str(), &existing) == 0 && !S_ISREG(existing.st_mode) && !S_ISDIR(existing.st_mode))
        return "not a regular file";
    return std::nullopt;
}

Outcome FlushFolder(const std::string& folder)
{
    const auto failed = [&folder](int error) {
        return Failure{Explained("cannot flush the folder \"" + folder + "\"", std::generic_category().message(error))};
    };
    if (const int injected = injectedFolderFlushError.load()) {
        return failed(injected);
    }
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        // A folder the user may write into but not read (a drop box) cannot be
        // asked to flush; its renames are as durable as the file system makes them.
        const int error = errno;
        return error == EACCES || error == EPERM ? Outcome{} : failed(error);
    }
    const int flushed = ::fsync(fd);
    const int error = errno;
    ::close(fd);
    // A file system that cannot flush a folder at all (EINVAL, EROFS) keeps
    // its renames as durable as it makes them; nothing more can be asked of it.
    if (flushed != 0 && error != EINVAL && error != EROFS) {
        return failed(error);
    }
    return std::nullopt;
}

TFolderFlushFault::TFolderFlushFault(int error) { injectedFolderFlushError.store(error); }

TFolderFlushFault::~TFolderFlushFault() { injectedFolderFlushError.store(0); }

TAtomicFileStream::TAtomicFileStream(std::string target, Temporary kind) : target_(std::move(target))
{
    if (target_.empty()) {
        diagnostic_ = "the name is empty";
        return;
    }
    Expected<std::string> written = WrittenFile(target_);
    if (!written) {
        diagnostic_ = written.Diagnostic();
        return;
    }
    target_ = std::move(*written);
    // The reasons about the target itself are bare: the caller names the file it asked for.
    if (target_.back() == '/') {
        diagnostic_ = "it is a folder";
        return;
    }
    // A target that could not be written in place is not replaced either.
    struct stat existing {};
    if (::stat(target_.c_str(), &existing) == 0) {
        if (S_ISDIR(existing.st_mode)) {
            diagnostic_ = "it is a folder";
            return;
        }
        if (const std::optional<std::string> problem = SpecialFileProblem(target_)) {
            diagnostic_ = *problem;
            return;
        }
        if (::access(target_.c_str(), W_OK) != 0) {
            diagnostic_ = AsPhrase(std::generic_category().message(errno));
            return;
        }
    }
    const std::string folder = FolderPath(target_);
    if (kind == Temporary::Unnamed && OpenUnnamed(folder)) {
        return;
    }
    OpenNamed(folder);
}

bool TAtomicFileStream::OpenUnnamed(const std::string& folder)
{
    if (!CanLinkUnnamedFiles()) {
        return false;
    }
    // Created like any new file (0666 less the umask); Flush adopts the mode of a file it replaces.
    int fd = -1;
    do {
        fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
    } while (fd < 0 && errno == EINTR);
    // File systems without unnamed files refuse in several ways; a folder that
    // takes no file at all fails again as a named one, with its reason.
    if (fd < 0) {
        return false;
    }
    fd_ = fd;
    unnamed_ = true;
    return true;
}

bool TAtomicFileStream::OpenNamed(const std::string& folder)
{
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        const std::string candidate = HiddenName(folder);
        int fd = -1;
        int error = 0;
        {
            TNameStretch stretch;
            const int slot = stretch.List(candidate);
            do {
                fd = ::open(candidate.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            } while (fd < 0 && errno == EINTR);
            error = errno;
            if (fd >= 0) {
                pendingSlot_ = slot;
            } else {
                stretch.Unlist(slot);
            }
        }
        if (fd >= 0) {
            fd_ = fd;
            temporaryPath_ = candidate;
            return true;
        }
        if (error != EEXIST) {
            Fail("cannot create a file in \"" + folder + "\"", error);
            return false;
        }
    }
    Fail("cannot create a file in \"" + folder + "\"", EEXIST);
    return false;
}

TAtomicFileStream::~TAtomicFileStream() { Discard(); }

void TAtomicFileStream::Fail(const std::string& what, int code)
{
    if (diagnostic_.empty())
        diagnostic_ = Explained(what, std::generic_category().message(code));
}

std::int64_t TAtomicFileStream::Read(void* buffer, std::int64_t count)
{
    if (count <= 0 || buffer == nullptr || fd_ < 0)
        return 0;
    auto* out = static_cast<std::uint8_t*>(buffer);
    std::int64_t done = 0;
    while (done < count && position_ <= kMaxPosition - done) {
        const std::int64_t want = std::min(count - done, kMaxSingleTransfer);
        const ssize_t got =
            ::pread(fd_, out + done, static_cast<std::size_t>(want), static_cast<off_t>(position_ + done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        done += got;
    }
    position_ += done;
    return done;
}

std::int64_t TAtomicFileStream::Write(const void* buffer, std::int64_t count)
{
    if (count <= 0 || buffer == nullptr)
        return 0;
    if (fd_ < 0) {
        writeFailed_ = true;
        return 0;
    }
    count = std::min(count, kMaxPosition - position_);
    const auto* in = static_cast<const std::uint8_t*>(buffer);
    std::int64_t done = 0;
    while (done < count) {
        const std::int64_t want = std::min(count - done, kMaxSingleTransfer);
        const ssize_t wrote =
            ::pwrite(fd_, in + done, static_cast<std::size_t>(want), static_cast<off_t>(position_ + done));
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote <= 0) {
            writeFailed_ = true;
            Fail("cannot write " + Describe(), wrote < 0 ? errno : ENOSPC);
            break;
        }
        done += wrote;
    }
    position_ += done;
    int cut = 0;
    do {
        cut = ::ftruncate(fd_, static_cast<off_t>(position_));
    } while (cut != 0 && errno == EINTR);
    if (cut != 0) {
        writeFailed_ = true;
        Fail("cannot cut " + Describe() + " to its length", errno);
    }
    return done;
}

std::int64_t TAtomicFileStream::Seek(std::int64_t offset, SeekOrigin origin)
{
    std::int64_t base = 0;
    if (origin == SeekOrigin::Current)
        base = position_;
    else if (origin == SeekOrigin::End)
        base = Size();
    std::int64_t target = 0;
    if (__builtin_add_overflow(base, offset, &target) || target < 0)
        return -1;
    position_ = target;
    return position_;
}

std::int64_t TAtomicFileStream::Size() const
{
    struct stat info {};
    if (fd_ < 0 || ::fstat(fd_, &info) != 0)
        return 0;
    return static_cast<std::int64_t>(info.st_size);
}

bool TAtomicFileStream::Commit()
{
    if (!Flush() || !Publish()) {
        return false;
    }
    // In its place but not yet durable: the rename is lost if the folder's
    // entries never reach the disk, so that is the commit's failure too.
    if (const Outcome flushed = FlushFolder(Folder())) {
        if (diagnostic_.empty())
            diagnostic_ = flushed->diagnostic;
        return false;
    }
    return true;
}

void TAtomicFileStream::StartFlush()
{
    if (fd_ >= 0 && !writeFailed_) {
        // Best effort: Flush waits for whatever this did not start.
        ::sync_file_range(fd_, 0, 0, SYNC_FILE_RANGE_WRITE);
    }
}

bool TAtomicFileStream::Flush()
{
    if (fd_ < 0) {
        Fail("nothing to commit for \"" + target_ + "\"", EBADF);
        return false;
    }
    if (writeFailed_) {
        Discard();
        return false;
    }
    // A file that is replaced passes its permissions and, where allowed, its owner on.
    struct stat old {};
    if (::stat(target_.c_str(), &old) == 0 && S_ISREG(old.st_mode)) {
        if (::fchmod(fd_, old.st_mode & 07777) != 0) {
            Fail("cannot set the permissions of " + Describe(), errno);
            Discard();
            return false;
        }
        struct stat mine {};
        if (::fstat(fd_, &mine) == 0 && (mine.st_uid != old.st_uid || mine.st_gid != old.st_gid)) {
            [[maybe_unused]] const int ignored = ::fchown(fd_, old.st_uid, old.st_gid);
        }
    }
    // After the permissions, so that one flush makes the bytes and the mode
    // durable before the file can get the target's name; fdatasync would leave
    // the mode out. A crash then leaves the old file or the whole new one.
    if (::fsync(fd_) != 0) {
        Fail("cannot flush " + Describe(), errno);
        Discard();
        return false;
    }
    flushed_ = true;
    return true;
}

bool TAtomicFileStream::Publish()
{
    if (!flushed_ && !Flush()) {
        return false;
    }
    if (unnamed_) {
        const bool linked = LinkUnnamed();
        ::close(std::exchange(fd_, -1)); // flushed already: closing can lose nothing
        return linked;
    }
    const int fd = std::exchange(fd_, -1);
    if (::close(fd) != 0 && errno != EINTR) {
        Fail("cannot close " + Describe(), errno);
        Discard();
        return false;
    }
    TNameStretch stretch;
    const bool renamed = ::rename(temporaryPath_.c_str(), target_.c_str()) == 0;
    if (!renamed) {
        Fail("cannot replace \"" + target_ + "\"", errno);
        ::unlink(temporaryPath_.c_str());
    }
    stretch.Unlist(std::exchange(pendingSlot_, -1));
    temporaryPath_.clear();
    return renamed;
}

bool TAtomicFileStream::LinkUnnamed()
{
    const std::string self = "/proc/self/fd/" + std::to_string(fd_);
    // A new icon appears complete under its name in one step.
    if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, target_.c_str(), AT_SYMLINK_FOLLOW) == 0) {
        return true;
    }
    if (errno != EEXIST) {
        Fail("cannot create \"" + target_ + "\"", errno);
        return false;
    }
    // A link cannot replace a name: link under a hidden one and rename that over
    // the old file at once. Only SIGKILL or a crash between the two leaves it.
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        const std::string hidden = HiddenName(Folder());
        TNameStretch stretch;
        const int slot = stretch.List(hidden);
        if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, hidden.c_str(), AT_SYMLINK_FOLLOW) != 0) {
            const int error = errno;
            stretch.Unlist(slot);
            if (error == EEXIST) {
                continue;
            }
            Fail("cannot link a file into \"" + Folder() + "\"", error);
            return false;
        }
        const bool renamed = ::rename(hidden.c_str(), target_.c_str()) == 0;
        if (!renamed) {
            Fail("cannot replace \"" + target_ + "\"", errno);
            ::unlink(hidden.c_str());
        }
        stretch.Unlist(slot);
        return renamed;
    }
    Fail("cannot link a file into \"" + Folder() + "\"", EEXIST);
    return false;
}

std::string TAtomicFileStream::Folder() const
{
    return FolderPath(target_);
}

void TAtomicFileStream::Discard()
{
    if (fd_ >= 0) {
        ::close(std::exchange(fd_, -1));
    }
    if (!temporaryPath_.empty()) {
        TNameStretch stretch;
        ::unlink(temporaryPath_.c_str());
        stretch.Unlist(std::exchange(pendingSlot_, -1));
        temporaryPath_.clear();
    }
}

std::string TAtomicFileStream::Describe() const
{
    return temporaryPath_.empty() ? "a new file in \"" + Folder() + "\"" : "\"" + temporaryPath_ + "\"";
}

} // namespace platform
