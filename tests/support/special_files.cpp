/*
 * Makes a FIFO and a Unix socket at given paths. Failures are reported with ADD_FAILURE, which
 * lets the test continue, and the path is returned either way.
 */
#include "tests/support/special_files.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace qvtest {

std::string MakeFifo(const std::string& path)
{
    // Mode 0600: read and write for the owner only.
    if (::mkfifo(path.c_str(), 0600) != 0)
        ADD_FAILURE() << "mkfifo " << path << ": " << std::strerror(errno);
    return path;
}

std::string MakeSocket(const std::string& path)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // sun_path must also hold the terminating null byte, hence >=.
    if (path.size() >= sizeof address.sun_path) {
        ADD_FAILURE() << "socket path too long: " << path;
        return path;
    }
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // The name stays in the folder after the socket is closed.
    if (fd < 0 || ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
        ADD_FAILURE() << "socket " << path << ": " << std::strerror(errno);
    if (fd >= 0)
        ::close(fd);
    return path;
}

} // namespace qvtest
