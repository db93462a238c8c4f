#pragma once
// What every fuzz target shares: the fuzzer's bytes as a memory stream, and
// the limit on the pixel block an input may declare.

#include "picture/bmp_format.h"
#include "platform/gdi_types.h"
#include "platform/stream.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

namespace fuzz {

// The runs (scripts/fuzz.sh, scripts/test.sh) give libFuzzer -rss_limit_mb=2048
// and -malloc_limit_mb=512. The readers accept pictures up to a 2 GiB pixel
// block (JPEG: 2^27 pixels) and a file cut short is still a picture, its
// missing rows zero: a few header bytes may oblige that much memory, and the
// JPEG and PCX readers then write every row. Inputs declaring more than this
// are skipped, so the fuzzer spends its time on the code rather than on
// filling memory (or reporting the allowed allocation as out-of-memory). The
// large declared sizes are covered by the bounded-resource tests in tests/picture.
inline constexpr std::int64_t kMaxDeclaredPixelBytes = std::int64_t{64} << 20;

inline platform::TMemoryStream StreamOf(const std::uint8_t* data, std::size_t size)
{
    return platform::TMemoryStream(std::vector<std::uint8_t>(data, data + size));
}

// The format struct `Header` as the input holds it at `at`: the bytes that are
// there, zero from the input's end on. The structs mirror the stored bytes.
template <class Header>
Header HeaderAt(const std::uint8_t* data, std::size_t size, std::size_t at)
{
    static_assert(std::is_trivially_copyable_v<Header>);
    Header header{};
    if (at < size)
        std::memcpy(&header, data + at, std::min(sizeof header, size - at));
    return header;
}

// The size and bit count a BMP input's header declares: an optional 14-byte
// file header, then an info header of any length or a 12-byte core header.
struct DeclaredBmp {
    std::int64_t width = 0;
    std::int64_t height = 0;
    std::uint32_t bitCount = 0;
};

inline DeclaredBmp DeclaredBmpOf(const std::uint8_t* data, std::size_t size)
{
    const bool fileHeader = HeaderAt<picture::BmpFileHeader>(data, size, 0).bfType == picture::kBmpSignature;
    const std::size_t info = fileHeader ? picture::kBmpFileHeaderSize : 0;
    const auto header = HeaderAt<platform::BITMAPINFOHEADER>(data, size, info);
    if (header.biSize == picture::kBmpCoreHeaderSize) {
        const auto core = HeaderAt<picture::BmpCoreHeaderBody>(data, size, info + 4);
        return {core.bcWidth, core.bcHeight, core.bcBitCount}; // unsigned 16 bits in a core header
    }
    return {header.biWidth, header.biHeight, header.biBitCount};
}

} // namespace fuzz
