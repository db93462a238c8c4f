/*
 * Loops write() until every byte is taken, retrying after EINTR and waiting in poll on a full
 * non-blocking descriptor; any other error ends it with the system's message.
 */
#include "cli/standard_output.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace cli {

platform::Outcome WriteAll(int fd, std::span<const std::byte> bytes)
{
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written > 0) {
            bytes = bytes.subspan(static_cast<std::size_t>(written));
            continue;
        }
        if (written < 0 && errno == EINTR) {
            continue;
        }
        // A descriptor left non-blocking by whoever opened it: wait until it takes more.
        if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            pollfd ready{fd, POLLOUT, 0};
            // An interrupted poll also retries the write; a poll failing otherwise falls through
            // and reports poll's errno.
            if (poll(&ready, 1, -1) >= 0 || errno == EINTR) {
                continue;
            }
        }
        if (written == 0) {
            return platform::Failure{"no byte could be written"};
        }
        return platform::Failure{std::generic_category().message(errno)};
    }
    return std::nullopt;
}

} // namespace cli
