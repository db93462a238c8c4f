#pragma once
// Headers out of a file held in memory, every bound checked in one place.
// The format structs (bmp_format.h, ico_format.h, platform/gdi_types.h) are
// laid out exactly as they are stored and the machine is little-endian, as
// the files are, so reading a header is a bounded copy.

#include "platform/result.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

namespace picture {

class ByteReader {
public:
    explicit ByteReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    std::size_t Size() const { return bytes_.size(); }

    // True when `count` bytes stand at `at` (no sum that could wrap).
    bool Holds(std::size_t at, std::size_t count) const
    {
        return at <= bytes_.size() && count <= bytes_.size() - at;
    }

    // The `T` stored at `at`, or the caller's `whenCutShort` (which names what
    // was cut short, in the caller's words) when the bytes end before it does.
    template <class T>
    platform::Expected<T> Read(std::size_t at, std::string_view whenCutShort) const
    {
        if (!Holds(at, sizeof(T))) {
            return platform::Failure{std::string(whenCutShort)};
        }
        return ZeroFilled<T>(at);
    }

    // The `T` stored at `at` as far as the bytes go, zero from their end on:
    // for a look at what an input declares, where a short input is no error.
    template <class T>
    T ZeroFilled(std::size_t at) const
    {
        static_assert(std::is_trivially_copyable_v<T>, "a header is read by copying its stored bytes");
        T value{};
        if (at < bytes_.size()) {
            std::memcpy(&value, bytes_.data() + at, std::min(sizeof value, bytes_.size() - at));
        }
        return value;
    }

    // The `count` bytes at `at`, or `whenCutShort` when they run past the end.
    platform::Expected<std::span<const std::uint8_t>> Slice(std::size_t at, std::size_t count,
                                                            std::string_view whenCutShort) const
    {
        if (!Holds(at, count)) {
            return platform::Failure{std::string(whenCutShort)};
        }
        return bytes_.subspan(at, count);
    }

    // The bytes from `at` to the end; none when `at` is past it.
    std::span<const std::uint8_t> From(std::size_t at) const
    {
        return at < bytes_.size() ? bytes_.subspan(at) : std::span<const std::uint8_t>{};
    }

private:
    std::span<const std::uint8_t> bytes_;
};

} // namespace picture
