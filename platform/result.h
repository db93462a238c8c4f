#pragma once
// The result every step of ours gives back: its value, or why it stopped.
// Each unit of work turns a failure into the behaviour it owes its caller (a
// cleared bitmap, a stream put back, a line on standard error) in one place.

#include <optional>
#include <string>
#include <utility>

namespace platform {

// Why a step stopped: a sentence, written in the case it is shown in.
struct Failure {
    std::string diagnostic;
};

// The value a step produced, or why it could not.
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

} // namespace platform
