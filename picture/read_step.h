#pragma once
// What each step of a picture reader gives back: its value, or why it stopped.
// The readers turn a failure into their cleared result in one place each.

#include "platform/stream.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

namespace picture {

// Why a read step stopped.
struct Failure {
    std::string diagnostic;
};

// The value a read step produced, or why it could not.
template <typename T>
class Expected {
public:
    Expected(T value) : value_(std::move(value)) {}
    Expected(Failure failure) : diagnostic_(std::move(failure.diagnostic)) {}

    explicit operator bool() const { return value_.has_value(); }
    T& operator*() { return *value_; }
    const T& operator*() const { return *value_; }
    T* operator->() { return &*value_; }
    const T* operator->() const { return &*value_; }
    const std::string& Diagnostic() const { return diagnostic_; }

private:
    std::optional<T> value_;
    std::string diagnostic_;
};

// Empty when the step went through.
using Outcome = std::optional<Failure>;

// True when all `count` bytes were read (nothing to read counts as read).
inline bool ReadExact(platform::TStream& stream, void* buffer, std::int64_t count)
{
    return count <= 0 || stream.Read(buffer, count) == count;
}

} // namespace picture
