/*
 * Creates an anonymous in-memory file with memfd_create and names it through /proc/self/fd, so
 * readers that take a path can open it. Rewrite empties and refills it for each input, and aborts
 * on any failure.
 */
#include "fuzz/memory_file.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>

namespace fuzz {

MemoryFile::MemoryFile() : descriptor_(memfd_create("fuzz-input", MFD_CLOEXEC))
{
    if (descriptor_ < 0) {
        std::abort();
    }
    path_ = "/proc/self/fd/" + std::to_string(descriptor_);
}

MemoryFile::~MemoryFile()
{
    close(descriptor_);
}

void MemoryFile::Rewrite(std::span<const std::uint8_t> bytes)
{
    // Truncating first means a shorter input leaves no bytes of the previous one behind.
    if (ftruncate(descriptor_, 0) != 0) {
        std::abort();
    }
    std::size_t written = 0;
    while (written < bytes.size()) {
        // pwrite at an explicit offset may write only part of the bytes, so the loop continues
        // from where the last write stopped.
        const ssize_t count = pwrite(descriptor_, bytes.data() + written, bytes.size() - written,
                                     static_cast<off_t>(written));
        if (count <= 0) {
            std::abort();
        }
        written += static_cast<std::size_t>(count);
    }
}

} // namespace fuzz
