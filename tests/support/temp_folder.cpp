/*
 * Makes a uniquely named folder under the system temporary path and removes it recursively on
 * destruction, after giving its owner full rights on the folder again, so a test that took them
 * away still has it removed. Fixture files are written into it, and Snapshot maps each entry's
 * relative name to its contents, link target or a placeholder. FileSizeLimit lowers the soft
 * file-size limit and ignores SIGXFSZ, so writes past the limit fail rather than end the process;
 * its destructor restores both.
 */
#include "tests/support/temp_folder.h"

#include "tests/support/file_contents.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <system_error>

namespace qvtest {

namespace fs = std::filesystem;

TempFolder::TempFolder(std::string_view prefix)
{
    // mkdtemp replaces the trailing six X's in place, so it needs the string's own writable
    // buffer.
    std::string pattern = (fs::temp_directory_path() / (std::string(prefix) + "XXXXXX")).string();
    // Without its folder no test can go on: throwing fails the test at once.
    if (::mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("cannot make a temporary folder from " + pattern);
    path_ = pattern;
}

TempFolder::~TempFolder()
{
    std::error_code ignored;
    // Errors are dropped here because a destructor must not throw.
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(path_, ignored);
}

std::string TempFolder::WriteFile(const std::string& name, const std::vector<std::uint8_t>& bytes) const
{
    const std::string path = *this / name;
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // A failed open or write leaves the stream failed, so this one check covers all three steps.
    if (!file.flush())
        throw std::runtime_error("cannot write the fixture " + path);
    return path;
}

std::map<std::string, std::string> TempFolder::Snapshot() const
{
    std::map<std::string, std::string> entries;
    for (const auto& entry : fs::recursive_directory_iterator(path_)) {
        // Names are relative to the folder, such as "sub/a.txt".
        const std::string name = entry.path().lexically_relative(path_).string();
        // Links are tested first because is_regular_file follows a link to its target.
        if (entry.is_symlink()) {
            entries[name] = "-> " + fs::read_symlink(entry.path()).string();
        } else if (entry.is_regular_file()) {
            entries[name] = ReadFileText(entry.path());
        } else {
            entries[name] = "<folder>";
        }
    }
    return entries;
}

FileSizeLimit::FileSizeLimit(rlim_t bytes)
{
    ::getrlimit(RLIMIT_FSIZE, &saved_);
    // With SIGXFSZ ignored, a write past the limit fails with EFBIG instead of ending the process.
    previous_ = std::signal(SIGXFSZ, SIG_IGN);
    // Only the soft limit changes, so the saved limit can be set back later.
    rlimit limit = saved_;
    limit.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &limit);
}

FileSizeLimit::~FileSizeLimit()
{
    ::setrlimit(RLIMIT_FSIZE, &saved_);
    std::signal(SIGXFSZ, previous_);
}

} // namespace qvtest
