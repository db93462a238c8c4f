// Writing a whole icon to a descriptor the program was given: every byte in
// order whatever the descriptor takes at once, or the system's reason.

#include "cli/standard_output.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstddef>
#include <thread>
#include <vector>

namespace {

// A pipe left non-blocking and read slowly: most writes are short or refused
// with EAGAIN, and every byte must still arrive, in order.
TEST(WriteAll, GoesOnUntilANonBlockingPipeTookEveryByte)
{
    int ends[2];
    ASSERT_EQ(pipe2(ends, O_CLOEXEC | O_NONBLOCK), 0);
    std::vector<std::byte> bytes(1 << 20);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] = static_cast<std::byte>(i * 7 + i / 251);
    }
    std::vector<std::byte> received;
    std::thread reader([&] {
        std::byte buffer[1000];
        for (;;) {
            const ssize_t got = read(ends[0], buffer, sizeof buffer);
            if (got == 0) {
                break;
            }
            if (got > 0) {
                received.insert(received.end(), buffer, buffer + got);
            } else {
                std::this_thread::yield(); // EAGAIN: nothing yet
            }
        }
    });
    const platform::Outcome failed = cli::WriteAll(ends[1], bytes);
    close(ends[1]);
    reader.join();
    close(ends[0]);
    EXPECT_FALSE(failed) << failed->diagnostic;
    EXPECT_EQ(received, bytes);
}

TEST(WriteAll, AFullDeviceGivesTheSystemsReason)
{
    const int full = open("/dev/full", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(full, 0);
    const std::byte bytes[3]{};
    const platform::Outcome failed = cli::WriteAll(full, bytes);
    close(full);
    ASSERT_TRUE(failed);
    EXPECT_EQ(failed->diagnostic, "No space left on device");
}

} // namespace
