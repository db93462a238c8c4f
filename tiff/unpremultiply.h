#pragma once
// libtiff's RGBA interface hands back premultiplied colour for unassociated
// alpha: it multiplies each stored value v by alpha a as (v * a + 127) / 255
// (its UaToAa table); associated alpha comes premultiplied as stored. The
// table here undoes that once: for every a and premultiplied p it holds the
// value nearest to p * 255 / a that premultiplies back to p, so a stored value
// comes back exactly wherever it alone premultiplies to p; premultiplied
// values no stored value gives (colour above alpha, written so by another
// program) take p * 255 / a rounded, at most 255.

#include <array>
#include <cstddef>
#include <cstdint>

namespace tiffmodule {

constexpr int Premultiplied(int value, int alpha)
{
    return (value * alpha + 127) / 255;
}

// The straight value of `premultiplied` under `alpha` (1 to 255).
constexpr int Straight(int premultiplied, int alpha)
{
    const int value = (premultiplied * 255 + alpha / 2) / alpha;
    if (value > 255) {
        return 255;
    }
    // Integer rounding on both sides can leave the rounded quotient one step
    // outside the values premultiplying to p.
    if (Premultiplied(value, alpha) > premultiplied && value > 0 &&
        Premultiplied(value - 1, alpha) == premultiplied) {
        return value - 1;
    }
    if (Premultiplied(value, alpha) < premultiplied && value < 255 &&
        Premultiplied(value + 1, alpha) == premultiplied) {
        return value + 1;
    }
    return value;
}

static_assert(Straight(255, 255) == 255 && Straight(1, 1) == 255 && Straight(0, 7) == 0);
static_assert(Straight(Premultiplied(200, 254), 254) == 200 && Straight(Premultiplied(3, 250), 250) == 3);

// Straight over every premultiplied value and alpha, looked up per pixel.
class UnpremultiplyTable {
public:
    UnpremultiplyTable()
    {
        for (int alpha = 1; alpha < 256; ++alpha) {
            for (int premultiplied = 0; premultiplied < 256; ++premultiplied) {
                values_[Index(premultiplied, alpha)] = static_cast<std::uint8_t>(Straight(premultiplied, alpha));
            }
        }
    }

    // 0 under alpha 0.
    std::uint8_t operator()(std::uint8_t premultiplied, std::uint8_t alpha) const
    {
        return values_[Index(premultiplied, alpha)];
    }

    // The one table, built at its first use.
    static const UnpremultiplyTable& Get()
    {
        static const UnpremultiplyTable table;
        return table;
    }

private:
    static constexpr std::size_t Index(int premultiplied, int alpha)
    {
        return static_cast<std::size_t>(alpha) << 8 | static_cast<std::size_t>(premultiplied);
    }

    std::array<std::uint8_t, 256 * 256> values_{};
};

} // namespace tiffmodule
