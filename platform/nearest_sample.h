#pragma once
// The nearest-neighbour rule of every stretch (COLORONCOLOR): the one place it
// is written. The blits map their spans with it, and the converter's streamed
// JPEG previews pick the rows to decode with it, so both take the same pixels.

#include <cstdint>

namespace platform {

// The source index that destination index `i` of a span of `destLength`
// pixels takes from a span of `sourceLength` pixels, counted from the start
// of each span: floor((2i + 1) * sourceLength / (2 * destLength)).
// destLength must be positive.
constexpr std::int64_t NearestSourceIndex(std::int64_t i, std::int64_t sourceLength, std::int64_t destLength)
{
    return (2 * i + 1) * sourceLength / (2 * destLength);
}

} // namespace platform
