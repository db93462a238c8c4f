/*
 * Measures how far an icon image read back by Pillow lies from a reference image placed at (left,
 * top) inside it. Every icon pixel is visited, paired with the reference pixel under it or with
 * transparent black outside the reference. The alpha gap counts everywhere, but colour gaps count
 * only where the reference has some alpha.
 */
#include "tests/cli/pillow_view_compare.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace clitest {

Difference Compare(const qvtest::PilImage& icon, const qvtest::Rgba& reference, int left, int top, bool premultiplied)
{
    Difference difference;
    long long sum = 0;
    long long count = 0;
    auto value = [premultiplied](const std::uint8_t* pixel, int channel) {
        // Premultiplied, a channel is scaled by alpha and rounded: 200 at alpha 128 gives (25600 +
        // 127) / 255 = 100.
        return premultiplied ? (pixel[channel] * pixel[3] + 127) / 255 : int(pixel[channel]);
    };
    const std::uint8_t none[4] = {0, 0, 0, 0};
    for (int y = 0; y < icon.height; ++y)
        for (int x = 0; x < icon.width; ++x) {
            const std::uint8_t* ours = icon.pixels.data() + (std::size_t(y) * icon.width + x) * 4;
            const bool inside = x >= left && x < left + reference.width && y >= top && y < top + reference.height;
            const std::uint8_t* theirs = inside ? reference.At(x - left, y - top) : none;
            difference.alpha = std::max(difference.alpha, std::abs(ours[3] - theirs[3]));
            // Its alpha gap is already counted; the colour under a fully transparent reference
            // pixel does not matter.
            if (theirs[3] == 0)
                continue;
            for (int channel = 0; channel < 3; ++channel) {
                const int d = std::abs(value(ours, channel) - value(theirs, channel));
                difference.colour = std::max(difference.colour, d);
                sum += d;
                ++count;
            }
        }
    // With no reference pixel having any alpha nothing was compared, and the mean is 0 rather than
    // a division by zero.
    difference.mean = count > 0 ? double(sum) / double(count) : 0;
    return difference;
}

} // namespace clitest
