#pragma once
// What every fuzz target shares: the fuzzer's bytes as a memory stream, and
// the limit on the pixel block an input may declare.

#include "picture/bmp_format.h"
#include "picture/bmp_info_header.h"
#include "picture/byte_reader.h"
#include "platform/stream.h"

#include <cstddef>
#include <cstdint>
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

// The size and bit count a BMP input's header declares: an optional 14-byte
// file header, then an info header of any length or a 12-byte core header,
// zero from the input's end on (picture::ByteReader::ZeroFilled).
struct DeclaredBmp {
    std::int64_t width = 0;
    std::int64_t height = 0;
    std::uint32_t bitCount = 0;
};

inline DeclaredBmp DeclaredBmpOf(const std::uint8_t* data, std::size_t size)
{
    const picture::ByteReader bytes({data, size});
    const bool fileHeader = bytes.ZeroFilled<picture::BmpFileHeader>(0).bfType == picture::kBmpSignature;
    const auto header = picture::BmpInfoHeaderAt(bytes, fileHeader ? picture::kBmpFileHeaderSize : 0);
    return {header.biWidth, header.biHeight, header.biBitCount};
}

} // namespace fuzz
