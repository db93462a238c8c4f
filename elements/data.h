#pragma once
// TData: the value that travels along links, and the conversions every
// element reads its arguments through.

#include <cstdint>
#include <string>

namespace picture {
class TRasterBitmap;
}

namespace elements {

struct TEventLink;

// Value kinds. The tag's top bit is not a kind: it marks a value that the
// dispatcher must pass on (see ForwardValue).
enum TValueKind : std::uint8_t {
    vkNone = 0,
    vkInteger = 1,
    vkText = 2,
    vkReal = 7,
    vkBitmap = 11,
};
inline constexpr std::uint8_t ForwardFlag = 0x80;

// Copied by value; a copy duplicates the text. Only the payload named by the
// tag means anything.
struct TData {
    std::uint8_t Tag = vkNone;
    std::int32_t IntValue = 0;
    // Belongs to the sender and is valid only during the call that carries it.
    picture::TRasterBitmap* ObjectRef = nullptr;
    std::string TextValue; // UTF-8 bytes
    double RealValue = 0;
    // Where the dispatcher goes next; meaningful only while ForwardFlag is set.
    const TEventLink* ForwardLink = nullptr;

    static TData Int(std::int32_t value);
    static TData Text(std::string value);
    static TData Real(double value);
    static TData Bitmap(picture::TRasterBitmap* bitmap);

    // The kind without the forward mark.
    TValueKind Kind() const { return static_cast<TValueKind>(Tag & ~ForwardFlag); }
    bool IsNone() const { return Kind() == vkNone; }
};

// Integers as decimal digits ("-" first when negative), text as it is, reals
// in their shortest decimal form that reads back as the same number; anything
// else gives "".
std::string ValueToText(const TData& value);
// Text: an optional "+" or "-", then decimal digits up to the first other
// byte, wrapping modulo 2^32 (no digits, or a leading space, give 0). Reals:
// the nearest integer, halves to the even neighbour, wrapping modulo 2^32
// (not-a-number and values beyond 64 bits give 0). Anything else gives 0.
std::int32_t ValueToInt(const TData& value);
// The bitmap of a vkBitmap value, null for every other kind.
picture::TRasterBitmap* ValueToBitmap(const TData& value);

} // namespace elements
