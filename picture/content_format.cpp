/*
 * Picks the reader for a file by reading up to kContentPeekBytes bytes from its start for
 * FindFormatOfContent, and falls back to FindPictureFormat on the file's extension when those
 * bytes place no format.
 */
#include "picture/content_format.h"

#include "picture/picture_loader.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <span>

namespace picture {

namespace {

// The file's first kContentPeekBytes bytes, or fewer when it is shorter or
// cannot be read.
std::span<const std::uint8_t> FirstBytes(const std::string& path, std::array<std::uint8_t, kContentPeekBytes>& bytes)
{
    const int file = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (file < 0) {
        return {};
    }
    std::size_t have = 0;
    while (have < bytes.size()) {
        const ssize_t got = ::read(file, bytes.data() + have, bytes.size() - have);
        // A read interrupted by a signal is tried again rather than ending the peek early.
        if (got < 0 && errno == EINTR) {
            continue;
        }
        // Zero means end of file; any other error also stops here, keeping the bytes read so far.
        if (got <= 0) {
            break;
        }
        have += static_cast<std::size_t>(got);
    }
    ::close(file);
    return std::span<const std::uint8_t>(bytes.data(), have);
}

} // namespace

const PictureFormat* FormatOfFile(const std::string& path, PictureProgram program)
{
    std::array<std::uint8_t, kContentPeekBytes> bytes{};
    if (const PictureFormat* byContent = FindFormatOfContent(FirstBytes(path, bytes), program)) {
        return byContent;
    }
    return FindPictureFormat(PictureExtension(path), program);
}

} // namespace picture
