#pragma once
// The BMP info header as every reader of ours takes it: the stored header,
// 12-byte core or 40 bytes and longer, turned into the 40-byte form, with what
// the stored form was. The window's reader reads its stream step by step and
// the converter's reader a file in memory; both judge the size field and
// convert the header here.

#include "picture/byte_reader.h"
#include "platform/gdi_types.h"
#include "platform/result.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace picture {

inline constexpr std::string_view kBmpHeaderCutShort = "File too short for the bitmap header";

// How the info header was stored.
struct BmpHeaderForm {
    std::uint32_t length = 0;    // bytes stored, the size field included
    std::uint32_t entrySize = 0; // bytes per colour-table entry: 3 after a core header, else 4
};

// The stored header lengths a reader takes: 12 and 40, or the longer ones too
// (52, 56, 108 and 124, whose first 40 bytes are the info header).
enum class BmpHeaderLengths { CoreAndInfo, WithLonger };

// The form a stored size field names, or why it is not read.
platform::Expected<BmpHeaderForm> BmpHeaderFormOf(std::uint32_t storedSize, BmpHeaderLengths lengths);

// The 40-byte form of the header stored at `at`: a core header converted
// (biSize 40, its unsigned 16-bit width and height widened), any other its
// first 40 bytes as stored. Bytes past the end read as zero.
platform::BITMAPINFOHEADER BmpInfoHeaderAt(const ByteReader& bytes, std::size_t at);

struct BmpInfo {
    platform::BITMAPINFOHEADER header{};
    BmpHeaderForm form;
};

// The whole header stored at `at`, its size field judged first.
platform::Expected<BmpInfo> ReadBmpInfoHeader(const ByteReader& bytes, std::size_t at, BmpHeaderLengths lengths);

} // namespace picture
