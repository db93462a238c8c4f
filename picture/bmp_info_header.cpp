/*
 * Decides from a BMP info header's size field which stored form it is and how wide its
 * colour-table entries are, and gives the header in its 40-byte form. ReadBmpInfoHeader runs the
 * steps in order: it reads the size field, judges it with BmpHeaderFormOf, checks that the whole
 * stored length is present, then converts with BmpInfoHeaderAt.
 */
#include "picture/bmp_info_header.h"

#include "picture/bmp_format.h"

#include <string>

namespace picture {

static_assert(sizeof(platform::BITMAPINFOHEADER) == kBmpInfoHeaderSize);

platform::Expected<BmpHeaderForm> BmpHeaderFormOf(std::uint32_t storedSize, BmpHeaderLengths lengths)
{
    if (storedSize == kBmpCoreHeaderSize) {
        // A core header is followed by 3-byte colour entries; every other accepted form uses
        // 4-byte RGBQUAD entries.
        return BmpHeaderForm{storedSize, 3};
    }
    const bool longer = storedSize == kBmpV2HeaderSize || storedSize == kBmpV3HeaderSize ||
                        storedSize == kBmpV4HeaderSize || storedSize == kBmpV5HeaderSize;
    // The sizes 52, 56, 108 and 124 pass only with WithLonger; with CoreAndInfo a 124-byte header
    // fails here.
    if (storedSize == kBmpInfoHeaderSize || (longer && lengths == BmpHeaderLengths::WithLonger)) {
        return BmpHeaderForm{storedSize, sizeof(platform::RGBQUAD)};
    }
    return platform::Failure{"Unsupported bitmap header size " + std::to_string(storedSize)};
}

platform::BITMAPINFOHEADER BmpInfoHeaderAt(const ByteReader& bytes, std::size_t at)
{
    if (bytes.ZeroFilled<std::uint32_t>(at) != kBmpCoreHeaderSize) {
        // A longer header yields only its first 40 bytes; its masks and profile fields are left to
        // the caller.
        return bytes.ZeroFilled<platform::BITMAPINFOHEADER>(at);
    }
    const auto core = bytes.ZeroFilled<BmpCoreHeaderBody>(at + sizeof(std::uint32_t));
    platform::BITMAPINFOHEADER info{};
    info.biSize = kBmpInfoHeaderSize;
    info.biWidth = core.bcWidth;
    info.biHeight = core.bcHeight;
    info.biPlanes = core.bcPlanes;
    info.biBitCount = core.bcBitCount;
    return info;
}

platform::Expected<BmpInfo> ReadBmpInfoHeader(const ByteReader& bytes, std::size_t at, BmpHeaderLengths lengths)
{
    const platform::Expected<std::uint32_t> storedSize = bytes.Read<std::uint32_t>(at, kBmpHeaderCutShort);
    if (!storedSize) {
        return platform::Failure{storedSize.Diagnostic()};
    }
    const platform::Expected<BmpHeaderForm> form = BmpHeaderFormOf(*storedSize, lengths);
    if (!form) {
        return platform::Failure{form.Diagnostic()};
    }
    // This check ensures that BmpInfoHeaderAt's zero filling never covers bytes a short file
    // lacks.
    if (!bytes.Holds(at, form->length)) {
        return platform::Failure{std::string(kBmpHeaderCutShort)};
    }
    return BmpInfo{BmpInfoHeaderAt(bytes, at), *form};
}

} // namespace picture
