// The EXIF orientation: how the tag is found in an EXIF block, and where each
// of the eight values puts the stored pixels.

#include "picture/orientation.h"
#include "picture/rgba/rgba_image.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using picture::Orientation;

using Bytes = std::vector<std::uint8_t>;

// A TIFF-structured block with one IFD holding `entries` (tag, type, count, value) in `bigEndian` order.
struct Entry {
    std::uint16_t tag;
    std::uint16_t type;
    std::uint32_t count;
    std::uint16_t value;
};

// Without the prefix the block is laid out as follows: "II" or "MM" at 0, 42 at 2, the directory
// offset 8 at 4 and the entry count at 8. Then come 12 bytes per entry from 10, and a zero
// next-directory offset last, so one entry gives 26 bytes.
Bytes Exif(const std::vector<Entry>& entries, bool bigEndian, bool prefixed)
{
    Bytes bytes;
    const auto put16 = [&](std::uint16_t v) {
        // put16 writes the high byte first in big-endian order and the low byte first otherwise,
        // and put32 orders its two halves the same way.
        bigEndian ? bytes.insert(bytes.end(), {std::uint8_t(v >> 8), std::uint8_t(v)})
                  : bytes.insert(bytes.end(), {std::uint8_t(v), std::uint8_t(v >> 8)});
    };
    const auto put32 = [&](std::uint32_t v) {
        bigEndian ? (put16(std::uint16_t(v >> 16)), put16(std::uint16_t(v)))
                  : (put16(std::uint16_t(v)), put16(std::uint16_t(v >> 16)));
    };
    if (prefixed) {
        bytes.insert(bytes.end(), {'E', 'x', 'i', 'f', 0, 0});
    }
    bytes.insert(bytes.end(), bigEndian ? std::initializer_list<std::uint8_t>{'M', 'M'}
                                        : std::initializer_list<std::uint8_t>{'I', 'I'});
    put16(42);
    // The offset counts from the byte-order mark, so the six-byte prefix, when present, still
    // leaves the directory at 8 past "II" or "MM".
    put32(8);
    put16(static_cast<std::uint16_t>(entries.size()));
    for (const Entry& entry : entries) {
        put16(entry.tag);
        put16(entry.type);
        put32(entry.count);
        // A value fills only the first two bytes of its four-byte field, and the zero pad that
        // follows keeps each entry at 12 bytes.
        put16(entry.value);
        put16(0);
    }
    // A zero next-directory offset ends the chain after this one directory.
    put32(0);
    return bytes;
}

TEST(ExifOrientation, TheTagIsReadInEitherByteOrderWithOrWithoutThePrefix)
{
    for (const bool big : {false, true})
        for (const bool prefixed : {false, true})
            for (std::uint16_t value = 1; value <= 8; ++value) {
                // The 0x010F entry comes first, so the search must step past another tag before it
                // reaches the orientation entry (0x0112, type 3, count 1).
                const Bytes exif = Exif({{0x010F, 2, 4, 0}, {0x0112, 3, 1, value}}, big, prefixed);
                EXPECT_EQ(picture::ExifOrientation(exif), static_cast<Orientation>(value))
                    << (big ? "big" : "little") << (prefixed ? ", prefixed" : "") << ", value " << value;
            }
}

TEST(ExifOrientation, AnythingButAWellFormedTagIsAsStored)
{
    struct Case {
        const char* what;
        Bytes exif;
    };
    Bytes cut = Exif({{0x0112, 3, 1, 6}}, false, false);
    cut.resize(16); // the entry ends before its value
    Bytes badMagic = Exif({{0x0112, 3, 1, 6}}, false, false);
    // Byte 2 is the low byte of 42 in little-endian order, so this turns the 42 into 43.
    badMagic[2] = 43;
    Bytes farDirectory = Exif({{0x0112, 3, 1, 6}}, true, false);
    // Byte 7 is the low byte of the big-endian directory offset, which becomes 0xF0 = 240, beyond
    // the end of the 26-byte block.
    farDirectory[7] = 0xF0;
    const Case cases[] = {
        {"empty", {}},
        {"no tag", Exif({{0x010F, 2, 4, 0}}, false, false)},
        {"value 0", Exif({{0x0112, 3, 1, 0}}, false, false)},
        {"value 9", Exif({{0x0112, 3, 1, 9}}, true, false)},
        {"not a SHORT", Exif({{0x0112, 4, 1, 6}}, false, false)},
        {"no values", Exif({{0x0112, 3, 0, 6}}, false, false)},
        {"cut short", cut},
        {"not 42", badMagic},
        {"directory past the end", farDirectory},
        {"not TIFF", Bytes{'X', 'X', 42, 0, 8, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(picture::ExifOrientation(c.exif), Orientation::AsStored) << c.what;
    }
}

// The stored picture    a b c     as each value shows it (the pixels named by letter).
//                       d e f
TEST(Orientation, EachValueShowsTheStoredPixelsAsTheTagDefinesIt)
{
    struct Case {
        Orientation orientation;
        std::int32_t width;
        std::string upright; // rows, top first
    };
    // The cases with width 2 swap the axes, so the 3x2 stored picture shows as 2 wide and 3 high.
    // For example, "daebfc" for TurnedRight reads as the rows "da", "eb" and "fc".
    const Case cases[] = {
        {Orientation::AsStored, 3, "abcdef"},   {Orientation::Mirrored, 3, "cbafed"},
        {Orientation::UpsideDown, 3, "fedcba"}, {Orientation::Flipped, 3, "defabc"},
        {Orientation::Transposed, 2, "adbecf"}, {Orientation::TurnedRight, 2, "daebfc"},
        {Orientation::Transversed, 2, "fcebda"}, {Orientation::TurnedLeft, 2, "cfbead"},
    };
    picture::RgbaImage stored;
    stored.width = 3;
    stored.height = 2;
    for (const char name : std::string("abcdef")) {
        // Each pixel's red byte holds its letter, so reading every fourth byte of the result
        // spells out where each stored pixel went.
        stored.pixels.insert(stored.pixels.end(), {std::uint8_t(name), 0, 0, 255});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.orientation));
        const picture::RgbaImage upright = picture::Turned(stored, c.orientation);
        ASSERT_EQ(upright.width, c.width);
        ASSERT_EQ(upright.height, 6 / c.width);
        std::string shown;
        for (std::size_t i = 0; i < upright.pixels.size(); i += 4) {
            shown += static_cast<char>(upright.pixels[i]);
        }
        EXPECT_EQ(shown, c.upright);
        // Each upright pixel names the stored one it shows.
        for (std::int32_t y = 0; y < upright.height; ++y)
            for (std::int32_t x = 0; x < upright.width; ++x) {
                // The stored size 3x2 lets StoredPointOf map each upright position back to a
                // stored one, which checks it against Turned pixel by pixel.
                const picture::StoredPoint at = picture::StoredPointOf(c.orientation, 3, 2, x, y);
                EXPECT_EQ(upright.Pixel(x, y)[0], stored.Pixel(at.x, at.y)[0]) << x << "," << y;
            }
    }
}

} // namespace
