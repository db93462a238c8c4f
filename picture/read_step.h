#pragma once
// What the picture readers share for each step: the result type, and reading
// an exact count of bytes from a stream.

#include "platform/result.h"
#include "platform/stream.h"

#include <cstdint>

namespace picture {

using platform::Expected;
using platform::Failure;
using platform::Outcome;

// True when all `count` bytes were read (nothing to read counts as read).
inline bool ReadExact(platform::TStream& stream, void* buffer, std::int64_t count)
{
    return count <= 0 || stream.Read(buffer, count) == count;
}

} // namespace picture
