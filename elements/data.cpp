/*
 * Builds TData values through four factory functions and turns any value into text, an integer or
 * a bitmap pointer. Each conversion switches on Kind(), so a value that still carries the forward
 * mark converts like its plain kind, and kinds with no case give "", 0 or null. The unnamed
 * helpers do the real work for text and reals: digit parsing with 32-bit wrap, rounding halves to
 * even, and shortest round-trip formatting.
 */
#include "elements/data.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

namespace elements {

namespace {

// The low 32 bits of a two's complement value, as a signed number.
std::int32_t Wrap32(std::uint32_t bits)
{
    return static_cast<std::int32_t>(bits);
}

// Digits build up in unsigned 32-bit arithmetic, so overflow wraps instead of being undefined:
// "4294967297" gives magnitude 1. Negating as 0u - magnitude before the signed cast lets
// "-2147483648" come out as the int32 minimum.
std::int32_t TextToInt(const std::string& text)
{
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    std::uint32_t magnitude = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        magnitude = magnitude * 10u + static_cast<std::uint32_t>(text[i] - '0');
    }
    return Wrap32(negative ? 0u - magnitude : magnitude);
}

std::int32_t RoundHalfEven(double value)
{
    // 2^63: the first magnitude that no longer fits a signed 64-bit number.
    constexpr double kLimit = 9223372036854775808.0;
    if (!(std::fabs(value) < kLimit)) {
        return 0; // not a number, infinite, or beyond 64 bits
    }
    double whole = std::floor(value);
    const double fraction = value - whole;
    // Halves go to the even neighbour: 2.5 has whole 2 and stays 2, 3.5 becomes 4, and -2.5 floors
    // to -3 with fraction 0.5, which is odd, so it becomes -2.
    if (fraction > 0.5 || (fraction == 0.5 && std::fmod(whole, 2.0) != 0.0)) {
        whole += 1.0;
    }
    // Guards the int64 cast below against a whole of 2^63 or more after rounding up.
    if (!(whole < kLimit)) {
        return 0;
    }
    const auto rounded = static_cast<std::int64_t>(whole);
    // Casting through uint64 and then uint32 keeps the low 32 bits: 4294967296.0 gives 0, and
    // 2147483648.0 gives -2147483648.
    return Wrap32(static_cast<std::uint32_t>(static_cast<std::uint64_t>(rounded)));
}

std::string RealToText(double value)
{
    char buffer[64];
    // With no format argument, std::to_chars writes the shortest decimal that reads back as the
    // same double.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    if (result.ec != std::errc()) {
        return {};
    }
    return std::string(buffer, result.ptr);
}

} // namespace

TData TData::Int(std::int32_t value)
{
    TData data;
    data.Tag = vkInteger;
    data.IntValue = value;
    return data;
}

TData TData::Text(std::string value)
{
    TData data;
    data.Tag = vkText;
    data.TextValue = std::move(value);
    return data;
}

TData TData::Real(double value)
{
    TData data;
    data.Tag = vkReal;
    data.RealValue = value;
    return data;
}

TData TData::Bitmap(picture::TRasterBitmap* bitmap)
{
    TData data;
    data.Tag = vkBitmap;
    data.ObjectRef = bitmap;
    return data;
}

std::string ValueToText(const TData& value)
{
    switch (value.Kind()) {
    case vkInteger:
        return std::to_string(value.IntValue);
    case vkText:
        return value.TextValue;
    case vkReal:
        return RealToText(value.RealValue);
    default:
        return {};
    }
}

std::int32_t ValueToInt(const TData& value)
{
    switch (value.Kind()) {
    case vkInteger:
        return value.IntValue;
    case vkText:
        return TextToInt(value.TextValue);
    case vkReal:
        return RoundHalfEven(value.RealValue);
    default:
        return 0;
    }
}

picture::TRasterBitmap* ValueToBitmap(const TData& value)
{
    return value.Kind() == vkBitmap ? value.ObjectRef : nullptr;
}

} // namespace elements
