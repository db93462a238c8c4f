#pragma once
// A file that lives in memory only (memfd), for the readers that open a path:
// each input is written into it afresh and read back through Path().

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace fuzz {

class MemoryFile {
public:
    // Aborts when the kernel gives no memory file: the target cannot run without one.
    MemoryFile();
    ~MemoryFile();
    MemoryFile(const MemoryFile&) = delete;
    MemoryFile& operator=(const MemoryFile&) = delete;

    // The file's content replaced by `bytes`; aborts when it cannot be.
    void Rewrite(std::span<const std::uint8_t> bytes);

    // A path that opens this file anew, at its start.
    const std::string& Path() const { return path_; }

private:
    int descriptor_ = -1;
    std::string path_;
};

} // namespace fuzz
