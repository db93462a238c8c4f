#pragma once
// Writing whole texts and icons to a descriptor the program was given, such
// as standard output: every byte, or why not.

#include "platform/result.h"

#include <cstddef>
#include <span>

namespace cli {

// Writes all of `bytes` to `fd`, going on after short writes, interruptions
// and a descriptor that would block. Nothing when every byte was written; else
// the system's reason ("No space left on device", "Broken pipe" when SIGPIPE
// is ignored), some bytes having perhaps been written.
platform::Outcome WriteAll(int fd, std::span<const std::byte> bytes);

} // namespace cli
