#pragma once
// A fresh folder under the system's temporary folder for tests that write
// files, removed with everything in it at the end of the test.

#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>
#include <cstdint>

#include <sys/resource.h>

namespace qvtest {

class TempFolder {
public:
    // The folder is named `prefix` and six random characters.
    explicit TempFolder(std::string_view prefix = "qv-test-");
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    std::string operator/(std::string_view name) const { return (path_ / name).string(); }
    const std::filesystem::path& path() const { return path_; }

    // Writes `bytes` to the file `name` in the folder; returns its path. Throws
    // when the file cannot be written, as when the folder cannot be made.
    std::string WriteFile(const std::string& name, const std::vector<std::uint8_t>& bytes) const;

    // Name and contents of every regular file; folders and links listed by name.
    std::map<std::string, std::string> Snapshot() const;

private:
    std::filesystem::path path_;
};

// Limits the size of files this process may write, as a full disk would.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit saved_{};
    void (*previous_)(int) = nullptr;
};

} // namespace qvtest
