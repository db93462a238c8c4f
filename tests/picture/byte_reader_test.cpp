// The bounded reading of headers from bytes in memory, the BMP info header
// every reader takes through it, and the colour table of the RGBA readers.

#include "picture/bmp_info_header.h"
#include "picture/byte_reader.h"
#include "picture/rgba/dib_pixels.h"
#include "tests/support/bmp_fixtures.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

namespace {

using picture::ByteReader;
using Bytes = std::vector<std::uint8_t>;

// Its fields stand unaligned: the checks copy them out (a reference to one is misaligned).
#pragma pack(push, 1)
struct Packed {
    std::uint16_t low;
    std::uint32_t high;
};
#pragma pack(pop)

// Packed is 6 bytes. A read at offset 1 of these 7 bytes ends exactly at the end. At 2 it needs
// bytes 2 to 8, one past the end. At 7 it starts at the end. At size_t max minus 2, at plus 6
// wraps round to 3, which a plain comparison of at + size with 7 would let through.
TEST(ByteReader, ReadsLittleEndianStructsAndFailsWithTheCallersWordsWhenCutShort)
{
    const Bytes bytes = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07};
    const ByteReader reader(bytes);

    // Little-endian: low takes bytes 1 and 2 (0x02, 0x03) as 0x0302, and high takes bytes 3 to 6
    // (0x04 to 0x07) as 0x07060504.
    const auto packed = reader.Read<Packed>(1, "unused");
    ASSERT_TRUE(packed) << packed.Diagnostic();
    EXPECT_EQ(std::uint16_t{packed->low}, 0x0302);
    EXPECT_EQ(std::uint32_t{packed->high}, 0x07060504u) << "the last byte of the span is read";

    const struct {
        const char* name;
        std::size_t at;
    } cutShort[] = {
        {"one byte past the end", 2},
        {"at the end", 7},
        {"far past the end", 1000},
        {"where at + size wraps", std::numeric_limits<std::size_t>::max() - 2},
    };
    for (const auto& c : cutShort) {
        SCOPED_TRACE(c.name);
        // Whatever text the caller passes comes back unchanged as the diagnostic, whichever way
        // the read falls short.
        const auto read = reader.Read<Packed>(c.at, "The header is cut short");
        EXPECT_FALSE(read);
        EXPECT_EQ(read.Diagnostic(), "The header is cut short");
    }
}

// From offset 1, the three bytes 0x22, 0x33, 0x44 are there. So low is 0x3322 and high gets 0x44
// in its lowest byte with zeros above. From offset 4, the end, nothing is there and every field is
// 0, which also holds for an empty reader.
TEST(ByteReader, ZeroFilledTakesWhatIsThereAndZeroBeyond)
{
    const Bytes bytes = {0x11, 0x22, 0x33, 0x44};
    const ByteReader reader(bytes);
    const auto partial = reader.ZeroFilled<Packed>(1);
    EXPECT_EQ(std::uint16_t{partial.low}, 0x3322);
    EXPECT_EQ(std::uint32_t{partial.high}, 0x44u);
    const auto beyond = reader.ZeroFilled<Packed>(4);
    EXPECT_EQ(std::uint16_t{beyond.low}, 0);
    EXPECT_EQ(std::uint32_t{beyond.high}, 0u);
    EXPECT_EQ(ByteReader({}).ZeroFilled<std::uint32_t>(0), 0u);
}

// Slice(1, 4) takes bytes 1 to 4, the values 2 to 5. A zero-length slice at the end succeeds.
// Slice(2, 4) would end at 6 of 5 and fails with its diagnostic. A length of size_t max wraps when
// added to the offset. From never fails: past the end it gives an empty span.
TEST(ByteReader, SlicesAndTheRestStayInsideTheBytes)
{
    const Bytes bytes = {1, 2, 3, 4, 5};
    const ByteReader reader(bytes);
    const auto slice = reader.Slice(1, 4, "cut");
    ASSERT_TRUE(slice);
    EXPECT_EQ(Bytes(slice->begin(), slice->end()), (Bytes{2, 3, 4, 5}));
    EXPECT_TRUE(reader.Slice(5, 0, "cut")) << "nothing at the end is there";
    EXPECT_EQ(reader.Slice(2, 4, "cut").Diagnostic(), "cut");
    EXPECT_FALSE(reader.Slice(1, std::numeric_limits<std::size_t>::max(), "cut"));
    EXPECT_EQ(reader.From(3).size(), 2u);
    EXPECT_TRUE(reader.From(5).empty());
    EXPECT_TRUE(reader.From(99).empty());
}

// A bare info header as the shared builder writes it, no pixels.
Bytes InfoHeader(std::uint32_t headerSize, std::int32_t width, std::int32_t height)
{
    // With no file header the info header starts at offset 0, which is the offset the tests pass
    // to ReadBmpInfoHeader.
    testsupport::BmpShape spec;
    spec.fileHeader = false;
    spec.headerSize = headerSize;
    spec.width = width;
    spec.height = height;
    spec.bitCount = 8;
    spec.compression = platform::BI_RLE8;
    spec.pixels = Bytes{};
    return testsupport::MakeBmp(spec);
}

// A 12-byte core header comes back as a 40-byte form with planes 1. form keeps the stored length
// 12 and 3-byte colour entries. A 124-byte header keeps biSize 124, its negative height and 4-byte
// entries. The refused cases are a 108-byte header where only 12 and 40 are allowed, a 64-byte
// size, three bytes that cannot hold the size field, and a 56-byte header one byte short.
TEST(BmpInfoHeader, CoreHeadersTakeTheFortyByteFormAndLongerOnesOnlyWhereAsked)
{
    using picture::BmpHeaderLengths;
    // A core header's width and height are unsigned 16 bits: 0xFFFF is 65535, not -1.
    const auto core = picture::ReadBmpInfoHeader(ByteReader(InfoHeader(12, 0xFFFF, 3)), 0, BmpHeaderLengths::CoreAndInfo);
    ASSERT_TRUE(core) << core.Diagnostic();
    EXPECT_EQ(core->header.biSize, 40u);
    EXPECT_EQ(core->header.biWidth, 65535);
    EXPECT_EQ(core->header.biHeight, 3);
    EXPECT_EQ(core->header.biPlanes, 1);
    EXPECT_EQ(core->header.biBitCount, 8);
    EXPECT_EQ(core->form.length, 12u);
    EXPECT_EQ(core->form.entrySize, 3u);

    const auto v5 = picture::ReadBmpInfoHeader(ByteReader(InfoHeader(124, 5, -7)), 0, BmpHeaderLengths::WithLonger);
    ASSERT_TRUE(v5) << v5.Diagnostic();
    EXPECT_EQ(v5->header.biSize, 124u) << "a longer header keeps its stored size";
    EXPECT_EQ(v5->header.biHeight, -7);
    EXPECT_EQ(v5->header.biCompression, platform::BI_RLE8);
    EXPECT_EQ(v5->form.length, 124u);
    EXPECT_EQ(v5->form.entrySize, 4u);

    const Bytes v3 = InfoHeader(56, 1, 1);
    const struct {
        const char* name;
        Bytes bytes;
        BmpHeaderLengths lengths;
        const char* diagnostic;
    } refused[] = {
        {"a longer header where only 12 and 40 are read", InfoHeader(108, 1, 1), BmpHeaderLengths::CoreAndInfo,
         "Unsupported bitmap header size 108"},
        {"a size no header has", InfoHeader(64, 1, 1), BmpHeaderLengths::WithLonger,
         "Unsupported bitmap header size 64"},
        {"cut in the size field", Bytes{40, 0, 0}, BmpHeaderLengths::WithLonger,
         "File too short for the bitmap header"},
        {"cut one byte before its end", Bytes(v3.begin(), v3.end() - 1),
         BmpHeaderLengths::WithLonger, "File too short for the bitmap header"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.name);
        const auto read = picture::ReadBmpInfoHeader(ByteReader(c.bytes), 0, c.lengths);
        EXPECT_FALSE(read);
        EXPECT_EQ(read.Diagnostic(), c.diagnostic);
    }
}

// Eight bytes of 3-byte entries hold two whole entries (6 bytes) and two bytes of a third, so only
// two are taken. The bytes of each entry are blue, green, red: the second entry is 0x11, 0x21,
// 0x31.
TEST(ColourTable, TakesTheCountedEntriesThatAreWholeInTheBytes)
{
    // Entries of 3 bytes, as after a core header; the last one cut short.
    const Bytes bytes = {0x10, 0x20, 0x30, 0x11, 0x21, 0x31, 0x12, 0x22};
    const auto table = picture::ReadColourTable(ByteReader(bytes), {0, 2, 0, 3});
    ASSERT_EQ(table.size(), 2u);
    EXPECT_EQ(table[1].rgbBlue, 0x11);
    EXPECT_EQ(table[1].rgbRed, 0x31);
    EXPECT_EQ(table[0].rgbReserved, 0) << "the next entry's first byte is no part of this one";

    // 4-byte entries: their fourth byte is cleared, clrUsed limits the count.
    const Bytes four = {1, 2, 3, 0xEE, 4, 5, 6, 0xEE, 7, 8, 9, 0xEE};
    // Twelve bytes would hold three 4-byte entries, but the count of 2 stops at two. The 0xEE
    // fourth byte of each entry reads back as 0.
    EXPECT_EQ(picture::ReadColourTable(ByteReader(four), {0, 8, 2, 4}).size(), 2u);
    EXPECT_EQ(picture::ReadColourTable(ByteReader(four), {0, 8, 2, 4})[1].rgbReserved, 0);
    // A bit count of 1 caps the table at 2 entries even when 5 are counted. A count of 0 at 4 bits
    // means the full 1 << 4 = 16. At 16 bits there is no table, even with 3 counted.
    EXPECT_EQ(picture::ColourTableEntries(1, 5), 2u) << "more than the bit count allows: all of them";
    EXPECT_EQ(picture::ColourTableEntries(4, 0), 16u);
    EXPECT_EQ(picture::ColourTableEntries(16, 3), 0u);
}

} // namespace
