/*
 * Plain functions with no shared state: the padded byte length of a DIB row, a filled info header,
 * and switching an info to 5-6-5 pixels.
 */
#include "platform/dib_layout.h"

#include <cstring>
#include <limits>

namespace platform {

std::int64_t RowSizeOf(std::int64_t width, std::int64_t bitCount)
{
    constexpr std::int64_t kMax = std::numeric_limits<std::int32_t>::max();
    // Capping the inputs first keeps the product inside 64 bits.
    if (width < 0 || bitCount < 0 || width > kMax || bitCount > kMax)
        return -1;
    // The bits are rounded up to whole 32-bit words, then turned into bytes. For example, width 3
    // at 24 bits is 72 bits, (72 + 31) / 32 = 3 words, which is 12 bytes.
    const std::int64_t rowSize = (width * bitCount + 31) / 32 * 4;
    return rowSize > kMax ? -1 : rowSize;
}

BITMAPINFOHEADER DibHeader(std::int32_t width, std::int32_t height, int bitCount, std::uint32_t sizeImage,
                           std::uint32_t compression, std::uint32_t colorsUsed)
{
    BITMAPINFOHEADER header{};
    header.biSize = sizeof header;
    header.biWidth = width;
    header.biHeight = height;
    header.biPlanes = 1;
    header.biBitCount = static_cast<std::uint16_t>(bitCount);
    header.biCompression = compression;
    header.biSizeImage = sizeImage;
    header.biClrUsed = colorsUsed;
    return header;
}

void SetLayout565(BITMAPINFO& info)
{
    info.bmiHeader.biBitCount = 16;
    info.bmiHeader.biCompression = BI_BITFIELDS;
    // The three masks go into the colour slots, which must be large enough to hold them; the
    // assertion checks this at compile time.
    static_assert(sizeof kMasks565 <= sizeof info.bmiColors);
    std::memcpy(info.bmiColors, kMasks565.data(), sizeof kMasks565);
}

} // namespace platform
