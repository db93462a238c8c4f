#pragma once
// libtiff's RGBA interface hands back premultiplied colour for associated and
// unassociated alpha alike: for unassociated alpha it multiplies each stored
// value v by alpha a as (v * a + 127) / 255 (its UaToAa table). The table here
// undoes that once: for every a and premultiplied p it holds the value nearest
// to p * 255 / a that premultiplies back to p, so a stored value comes back
// exactly wherever it alone premultiplies to p; premultiplied values no
// stored value gives (associated alpha written by another program, colour
// above alpha) take p * 255 / a rounded, at most 255.

#include <array>
#include <cstdint>

namespace tiffmodule {

constexpr int Premultiplied(int value, int alpha)
{
    return (value * alpha + 127) / 255;
}

class UnpremultiplyTable {
public:
    constexpr UnpremultiplyTable()
    {
        for (int alpha = 1; alpha < 256; ++alpha) {
            for (int premultiplied = 0; premultiplied < 256; ++premultiplied) {
                values_[Index(premultiplied, alpha)] = static_cast<std::uint8_t>(Nearest(premultiplied, alpha));
            }
        }
    }

    // The straight value of `premultiplied` under `alpha`; 0 under alpha 0.
    constexpr std::uint8_t operator()(std::uint8_t premultiplied, std::uint8_t alpha) const
    {
        return values_[Index(premultiplied, alpha)];
    }

private:
    static constexpr std::size_t Index(int premultiplied, int alpha)
    {
        return static_cast<std::size_t>(alpha) << 8 | static_cast<std::size_t>(premultiplied);
    }

    static constexpr int Nearest(int premultiplied, int alpha)
    {
        int value = (premultiplied * 255 + alpha / 2) / alpha;
        if (value > 255) {
            return 255;
        }
        // Integer rounding on both sides can leave the rounded quotient one
        // step outside the values premultiplying to p.
        if (Premultiplied(value, alpha) > premultiplied && value > 0 &&
            Premultiplied(value - 1, alpha) == premultiplied) {
            --value;
        } else if (Premultiplied(value, alpha) < premultiplied && value < 255 &&
                   Premultiplied(value + 1, alpha) == premultiplied) {
            ++value;
        }
        return value;
    }

    std::array<std::uint8_t, 256 * 256> values_{};
};

inline constexpr UnpremultiplyTable kUnpremultiply{};

// Every value libtiff premultiplies comes back to one premultiplying the same:
// the stored value itself wherever no other shares its premultiplied value.
constexpr bool RoundTripsEverywhere()
{
    for (int alpha = 1; alpha < 256; ++alpha) {
        for (int value = 0; value < 256; ++value) {
            const int premultiplied = Premultiplied(value, alpha);
            const int back = kUnpremultiply(static_cast<std::uint8_t>(premultiplied), static_cast<std::uint8_t>(alpha));
            if (Premultiplied(back, alpha) != premultiplied) {
                return false;
            }
        }
    }
    return true;
}
static_assert(RoundTripsEverywhere());
static_assert(kUnpremultiply(255, 255) == 255 && kUnpremultiply(0, 0) == 0 && kUnpremultiply(1, 1) == 255);

} // namespace tiffmodule
