// The PCX reader on pictures built in memory: the five kinds, the run-length
// data, the colour tables, refused and hostile headers, and the loader's
// ".pcx" branch.

#include "picture/pcx_reader.h"
#include "picture/picture_loader.h"
#include "picture/raster_bitmap.h"
#include "platform/gdi_types.h"
#include "platform/stream.h"
#include "tests/support/pcx_fixtures.h"
#include "tests/support/resident_memory.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

using picture::TPcxReader;
using picture::TRasterBitmap;
using picture::TRasterFormat;
using platform::COLORREF;
using platform::RGB;
using platform::TMemoryStream;
using testsupport::Bytes;
using testsupport::MakePcx;
using testsupport::pcx;
using testsupport::PcxKind;
using testsupport::PcxFile;

// Refusals are checked against this offset: a refused read must put the stream back at 7, not at
// 0, so a reader that seeks to the start of the stream instead of to where it began would fail
// those checks.
constexpr std::int64_t kLead = 7; // bytes before the picture, so that its start is not 0

// Everything one read leaves behind, taken together so that refused files can be checked for a
// false result, a null bitmap, a diagnostic and an unmoved stream in one place.
struct Outcome {
    bool result = false;
    std::unique_ptr<TRasterBitmap> bitmap;
    std::string diagnostic;
    std::int64_t position = 0; // of the stream after the read
};

// Reads `file` from a stream that has kLead other bytes before it.
Outcome Read(const Bytes& file)
{
    // The lead bytes are 0xEE, not zero, so a reader that starts before the header or seeks back
    // too far meets bytes that are not part of the picture.
    Bytes bytes(kLead + file.size(), 0xEE);
    std::copy(file.begin(), file.end(), bytes.begin() + kLead);
    TMemoryStream stream(std::move(bytes));
    // The picture starts at offset 7. Every position the tests expect is counted from here, e.g.
    // kLead + 128 + 24 after a true-colour read.
    stream.SetPosition(kLead);
    TPcxReader reader;
    Outcome outcome;
    outcome.result = reader.LoadFromStream(stream);
    // The bitmap is taken out of the reader, so it outlives the reader, which goes out of scope
    // when this function returns.
    outcome.bitmap = reader.ReleaseBitmap();
    outcome.diagnostic = reader.Diagnostic();
    // After a refusal this must still be kLead; after a true-colour read it is kLead plus the 128
    // header bytes plus the encoded bytes consumed.
    outcome.position = stream.Position();
    return outcome;
}

// A read that must succeed.
std::unique_ptr<TRasterBitmap> Loaded(const Bytes& file)
{
    Outcome outcome = Read(file);
    // The diagnostic is also required to be empty, so a read that succeeds while reporting a
    // problem fails the test.
    EXPECT_TRUE(outcome.result) << outcome.diagnostic;
    EXPECT_EQ(outcome.diagnostic, "");
    // With no bitmap, a 0 x 0 bitmap is returned instead of null, so callers that dereference the
    // result straight away never see a null pointer.
    if (!outcome.bitmap) {
        ADD_FAILURE() << "no bitmap";
        return TRasterBitmap::CreateIndependentBitmap(0, 0, picture::rf8Bit);
    }
    return std::move(outcome.bitmap);
}

// Colours as the screen shows them, row-major, top row first.
std::vector<COLORREF> Colours(TRasterBitmap& bitmap)
{
    // ReadPixel gives the colour as shown, so the colour-table lookup of indexed formats and the
    // byte order of true colour are both inside the comparison.
    std::vector<COLORREF> colours;
    for (int y = 0; y < bitmap.Height(); ++y)
        for (int x = 0; x < bitmap.Width(); ++x)
            colours.push_back(bitmap.ReadPixel(x, y));
    return colours;
}

// The 256 colour-table slots as 0x00BBGGRR.
std::vector<COLORREF> Slots(const TRasterBitmap& bitmap)
{
    // bmiColors is walked whole, so all 256 slots are compared, not just the used ones.
    std::vector<COLORREF> slots;
    for (const platform::RGBQUAD& q : bitmap.Header()->bmiColors)
        slots.push_back(RGB(q.rgbRed, q.rgbGreen, q.rgbBlue) | COLORREF{q.rgbReserved} << 24);
    return slots;
}

// Pads an expected table with zeros to the 256 slots that Slots returns. An empty vector gives 256
// zeros, which the tests use to mean that no table was read.
std::vector<COLORREF> Padded(std::vector<COLORREF> first)
{
    first.resize(256, 0);
    return first;
}

// Every row with its padding, top row first.
std::vector<Bytes> Rows(TRasterBitmap& bitmap)
{
    // ScanLineSize covers the whole row including padding, so non-zero padding shows up. For
    // example, 3 pixels of 8 bits give a 4-byte row of {0xC0, 0x01, 0xFF, 0}.
    std::vector<Bytes> rows;
    for (int y = 0; y < bitmap.Height(); ++y)
        rows.emplace_back(bitmap.ScanLine(y), bitmap.ScanLine(y) + bitmap.ScanLineSize());
    return rows;
}

// Values are produced in the same row-major order in which Colours reads pixels, so expected and
// shown colours line up index by index.
std::vector<std::uint32_t> PixelsOf(int width, int height, const std::function<std::uint32_t(int, int)>& pixel)
{
    std::vector<std::uint32_t> pixels;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels.push_back(pixel(x, y));
    return pixels;
}

// ---- the five kinds -----------------------------------------------------------

TEST(PcxReader, EachKindGivesItsFormatColoursAndColourTable)
{
    // The 16 colours from the header and the 256 from the end of the file. Monochrome pictures use
    // only the first two header colours.
    const auto header = testsupport::PcxHeaderColours();
    const auto end = testsupport::PcxEndColours();
    struct Case {
        const char* name;
        PcxKind kind;
        TRasterFormat format;
        std::function<std::uint32_t(int, int)> pixel;
        std::vector<COLORREF> table; // the colours the values index; none for true colour
    };
    // Each pixel function spreads the values over the whole range of its kind. For 256 colours,
    // (0, 0) gives 190 and (1, 0) gives (53 + 190) % 256 = 243.
    const Case cases[] = {
        {"monochrome", PcxKind::Mono, picture::rf1Bit, [](int x, int y) { return (x * x + y) % 3 == 0; },
         {header[0], header[1]}},
        {"1 bit in 4 planes", PcxKind::FourPlanes, picture::rf4Bit, [](int x, int y) { return (x * 3 + y * 5) % 16; },
         header},
        {"4 bits packed", PcxKind::Packed16, picture::rf4Bit, [](int x, int y) { return (x * 7 + y * 3) % 16; },
         header},
        {"256 colours", PcxKind::Indexed256, picture::rf8Bit,
         [](int x, int y) { return (x * 53 + y * 97 + 190) % 256; }, end},
        {"true colour", PcxKind::TrueColour, picture::rf24Bit,
         [](int x, int y) { return RGB(static_cast<std::uint8_t>(x * 50 + y), static_cast<std::uint8_t>(255 - x * 40),
                                       static_cast<std::uint8_t>(0xC0 + y * 20)); },
         {}},
    };
    // Odd widths, one of them wider than a byte of 1-bit pixels.
    for (const Case& c : cases) {
        // At width 11, a 1-bit row takes two bytes, and the last 5 bits of the second byte are not
        // pixels.
        for (const int width : {5, 11}) {
            SCOPED_TRACE(testing::Message() << c.name << ", width " << width);
            const int height = 3;
            const auto pixels = PixelsOf(width, height, c.pixel);
            const auto bitmap = Loaded(pcx(c.kind, width, height, pixels));
            ASSERT_FALSE(bitmap->IsEmpty());
            EXPECT_EQ(bitmap->Width(), width);
            EXPECT_EQ(bitmap->Height(), height);
            // For every kind, the result is expected to be an independent bitmap.
            EXPECT_EQ(bitmap->Kind(), picture::bkIndependent);
            EXPECT_EQ(bitmap->GetPixelFormat(), c.format);
            // True colour expects all 256 slots to be zero, because its table vector is empty.
            EXPECT_EQ(Slots(*bitmap), Padded(c.table));
            std::vector<COLORREF> expected;
            // Indexed values are looked up in the table. For true colour, the value is already the
            // COLORREF. at() throws on a value outside the table, so the pixel functions must stay
            // within it.
            for (const std::uint32_t v : pixels)
                expected.push_back(c.table.empty() ? v : c.table.at(v));
            EXPECT_EQ(Colours(*bitmap), expected);
        }
    }
}

TEST(PcxReader, RowsHoldThePixelsAsTheFormatStoresThem)
{
    struct Case {
        const char* name;
        PcxKind kind;
        int width;
        std::vector<std::uint32_t> pixels;
        Bytes row;
    };
    // Worked rows. For monochrome, pixels 1,0,1,1,0,0,0,1 give 10110001 = 0xB1, and 1,1 give
    // 11000000 = 0xC0. Three 4-bit pixels 1, 2, 15 pack high nibble first into 0x12, 0xF0. RGB(1,
    // 2, 3) is stored as 3, 2, 1. Each row is padded with zeros to 4 bytes.
    const Case cases[] = {
        {"monochrome: the line's bytes", PcxKind::Mono, 10, {1, 0, 1, 1, 0, 0, 0, 1, 1, 1}, {0xB1, 0xC0, 0, 0}},
        {"4 planes, odd width: the last pixel in a high nibble", PcxKind::FourPlanes, 3, {1, 2, 15},
         {0x12, 0xF0, 0, 0}},
        {"4 bits packed: the nibbles as stored", PcxKind::Packed16, 8, {1, 4, 3, 6, 9, 12, 11, 14},
         {0x14, 0x36, 0x9C, 0xBE}},
        {"256 colours: values of 0xC0 and more", PcxKind::Indexed256, 3, {0xC0, 0x01, 0xFF}, {0xC0, 0x01, 0xFF, 0}},
        {"true colour: blue, green, red", PcxKind::TrueColour, 1, {RGB(1, 2, 3)}, {3, 2, 1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto bitmap = Loaded(pcx(c.kind, c.width, 1, c.pixels));
        ASSERT_FALSE(bitmap->IsEmpty());
        // Each picture here is one row high, so exactly one row is expected.
        EXPECT_EQ(Rows(*bitmap), std::vector<Bytes>{c.row});
    }
}

// A 4-bit picture shows value v in colour v, like every other reader of the
// format; a monochrome one whose two colours are the same shows black and white.
TEST(PcxReader, MendedColoursOf4BitAndSingleColourMonochromePictures)
{
    const auto header = testsupport::PcxHeaderColours();
    {
        // The values come in pairs, 1/4, 3/6, 9/12 and 11/14, where each value is its partner with
        // bits 0 and 2 swapped. Any mixing of those two bits would show a partner's colour.
        SCOPED_TRACE("4 bits packed, values whose bits 0 and 2 differ");
        const std::vector<std::uint32_t> values = {1, 4, 3, 6, 9, 12, 11, 14};
        const auto bitmap = Loaded(pcx(PcxKind::Packed16, 8, 1, values));
        ASSERT_FALSE(bitmap->IsEmpty());
        // Each value v must show header colour v.
        EXPECT_EQ(Colours(*bitmap), (std::vector<COLORREF>{header[1], header[4], header[3], header[6], header[9],
                                                            header[12], header[11], header[14]}));
    }
    struct Case {
        const char* name;
        PcxKind kind;
        std::vector<COLORREF> headerColours;
        std::vector<COLORREF> shown; // of values 0 and 1
    };
    const COLORREF black = RGB(0, 0, 0);
    const COLORREF white = RGB(255, 255, 255);
    const COLORREF red = RGB(255, 0, 0);
    // Monochrome headers whose two colours are equal are shown as black and white. Two colours
    // that differ, even by one step of blue, are kept as given. A 4-plane picture keeps a black
    // header unchanged.
    const Case cases[] = {
        {"monochrome, both colours black", PcxKind::Mono, {black, black}, {black, white}},
        {"monochrome, both colours red", PcxKind::Mono, {red, red}, {black, white}},
        {"monochrome, white and black", PcxKind::Mono, {white, black}, {white, black}},
        {"monochrome, colours one step apart", PcxKind::Mono, {RGB(0, 0, 0), RGB(0, 0, 1)},
         {RGB(0, 0, 0), RGB(0, 0, 1)}},
        {"4 planes keep a header of black", PcxKind::FourPlanes, {black, black}, {black, black}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A 2 x 1 picture of values 0 and 1. Its header colours are overwritten before MakePcx
        // writes the bytes.
        PcxFile file = testsupport::PcxPicture(c.kind, 2, 1, {0, 1});
        testsupport::SetHeaderColours(file, c.headerColours);
        const auto bitmap = Loaded(MakePcx(file));
        ASSERT_FALSE(bitmap->IsEmpty());
        EXPECT_EQ(Colours(*bitmap), c.shown);
    }
}

// ---- the 256-colour table at the end ---------------------------------------------

TEST(PcxReader, The256ColourTableNeedsVersion2Or5AndAMarker)
{
    const auto end = testsupport::PcxEndColours();
    // For example, with i = 70: r = 6, g = 57, b = 70. Times four, these give 24, 228, and 280,
    // which is cut to 24 in a byte.
    std::vector<COLORREF> sixBit; // values 0 to 63 as meant, and some above
    std::vector<COLORREF> timesFour;
    for (int i = 0; i < 256; ++i) {
        const auto r = static_cast<std::uint8_t>(i % 64), g = static_cast<std::uint8_t>(63 - i % 64),
                   b = static_cast<std::uint8_t>(i); // b of 64 and more loses its top bits
        sixBit.push_back(RGB(r, g, b));
        timesFour.push_back(RGB(static_cast<std::uint8_t>(r << 2), static_cast<std::uint8_t>(g << 2),
                                static_cast<std::uint8_t>(b << 2)));
    }
    // Padded turns this empty vector into 256 zero slots, meaning that no table was taken from the
    // file.
    const std::vector<COLORREF> none;
    struct Case {
        const char* name;
        std::uint8_t version;
        Bytes trailer;
        std::vector<COLORREF> slots;
    };
    // The table as written for marker 12, with its marker byte erased, so the file ends in 768
    // colour bytes with no marker before them.
    Bytes bareTable = testsupport::PcxEndTable(12, end);
    bareTable.erase(bareTable.begin());
    // Only versions 2 and 5 with marker 12 or 10 are expected to give a table. Marker 10
    // multiplies each value by 4. Version 3 or 0, marker 11, no marker, and no trailer all leave
    // every slot zero.
    const Case cases[] = {
        {"version 5, marker 12", 5, testsupport::PcxEndTable(12, end), end},
        {"version 2, marker 12", 2, testsupport::PcxEndTable(12, end), end},
        {"version 5, marker 10: values times 4", 5, testsupport::PcxEndTable(10, sixBit), timesFour},
        {"version 3, marker 12", 3, testsupport::PcxEndTable(12, end), none},
        {"version 0, marker 12", 0, testsupport::PcxEndTable(12, end), none},
        {"version 5, marker 11", 5, testsupport::PcxEndTable(11, end), none},
        {"version 5, no marker before the table", 5, bareTable, none},
        {"version 5, no table", 5, {}, none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Pixel values 0 and 255 show the first and last slots of whatever table is read.
        PcxFile file = testsupport::PcxPicture(PcxKind::Indexed256, 2, 1, {0, 255});
        file.version = c.version;
        file.trailer = c.trailer;
        const auto bitmap = Loaded(MakePcx(file));
        ASSERT_FALSE(bitmap->IsEmpty());
        EXPECT_EQ(Slots(*bitmap), Padded(c.slots));
        // Without a table, both pixels are expected to show as 0, the colour of an empty slot.
        EXPECT_EQ(Colours(*bitmap), (std::vector<COLORREF>{Padded(c.slots)[0], Padded(c.slots)[255]}));
    }
}

// The marker is the 769th byte from the end of the stream, wherever that falls.
TEST(PcxReader, The256ColourTableIsFoundFromTheEndOfTheStream)
{
    // 769 bytes from the header on: the marker is the manufacturer byte (10),
    // and the table is the rest of the header and the data, times 4.
    PcxFile fields = testsupport::PcxHeaderFor(PcxKind::Indexed256, 2, 1);
    // Two data bytes, then padding of 0x21 up to 641 bytes, so the header plus the data total
    // exactly 769 bytes.
    fields.data = {0x01, 0x02};
    fields.data.resize(769 - 128, 0x21);
    Bytes file = MakePcx(fields);
    // This stream has no lead bytes, so the byte 769 from the end is byte 0, the manufacturer
    // byte.
    TMemoryStream stream(file);
    TPcxReader reader;
    ASSERT_TRUE(reader.LoadFromStream(stream)) << reader.Diagnostic();
    const std::vector<COLORREF> slots = Slots(*reader.Bitmap());
    for (int i = 0; i < 256; ++i) {
        // Slot i is built from bytes 1 + 3i to 3 + 3i of the file, each shifted left by 2, as
        // marker 10 requires.
        const auto at = [&](int c) { return static_cast<std::uint8_t>(file[1 + 3 * i + c] << 2); };
        ASSERT_EQ(slots[i], RGB(at(0), at(1), at(2))) << "slot " << i;
    }

    // One byte shorter: no room for a marker, no table.
    file.pop_back();
    TMemoryStream shorter(file);
    // The same reader is used again, so the table of the first read must not carry over.
    ASSERT_TRUE(reader.LoadFromStream(shorter)) << reader.Diagnostic();
    EXPECT_EQ(Slots(*reader.Bitmap()), Padded({}));
}

// ---- run-length data ------------------------------------------------------------

// The decoded data of a 4 x 2 picture of 256 colours (two lines of 4 bytes)
// and of a 2 x 2 true-colour picture (lines red, green, blue of row 0, then of row 1).
Bytes DecodedData(TRasterBitmap& bitmap, PcxKind kind)
{
    // For 256 colours, each row is the decoded line. For true colour, a row stores blue, green,
    // red for each pixel, and row[3x + 2 - plane] turns it back into the red, green and blue lines
    // in that order.
    Bytes decoded;
    for (int y = 0; y < bitmap.Height(); ++y) {
        const std::uint8_t* row = bitmap.ScanLine(y);
        if (kind == PcxKind::Indexed256) {
            decoded.insert(decoded.end(), row, row + bitmap.Width());
            continue;
        }
        for (int plane = 0; plane < 3; ++plane)
            for (int x = 0; x < bitmap.Width(); ++x)
                decoded.push_back(row[3 * x + 2 - plane]);
    }
    return decoded;
}

TEST(PcxReader, RunLengthDataFillsTheLinesAsOneSequence)
{
    struct Case {
        const char* name;
        PcxKind kind;
        Bytes data;
        Bytes decoded;
    };
    const PcxKind k256 = PcxKind::Indexed256;
    const PcxKind k24 = PcxKind::TrueColour;
    // A 4 x 2 picture of 256 colours decodes to 8 bytes, so these 16 bytes are exactly twice that.
    // Each 0xC0 pair is a run of length 0.
    Bytes noOps; // 16 bytes, twice the decoded size, that write nothing
    for (int i = 0; i < 8; ++i)
        noOps.insert(noOps.end(), {0xC0, 0x00});
    // Fourteen no-op bytes, then 0x07 and 0x09 as bytes 15 and 16, which are the last ones read,
    // and 0x08 just past the limit.
    Bytes lastByteInReach(noOps.begin(), noOps.end() - 2); // then bytes 15 and 16 of the reach, and one past it
    lastByteInReach.insert(lastByteInReach.end(), {0x07, 0x09, 0x08});
    // All 16 bytes within reach are no-ops, so the 0x09 and 0x08 after them must not be decoded.
    Bytes pastReach = noOps;
    pastReach.insert(pastReach.end(), {0x09, 0x08});
    // A byte of 0xC0 or more is a run whose count is its low 6 bits, and the next byte is the
    // value. For example, 0xC4, 9 writes four 9s into bytes 3 to 6, across the line boundary. 0xFF
    // asks for 63 bytes but only two remain. 0xC1, 0xC0 writes one 0xC0.
    const Case cases[] = {
        {"data bytes", k256, {1, 2, 3, 4, 5, 6, 7, 8}, {1, 2, 3, 4, 5, 6, 7, 8}},
        {"a run across two lines", k256, {1, 2, 0xC4, 9, 3, 4}, {1, 2, 9, 9, 9, 9, 3, 4}},
        {"a run across three planes", k24, {0x0A, 0xC4, 0x0B, 0xC7, 0x0C},
         {10, 11, 11, 11, 11, 12, 12, 12, 12, 12, 12, 12}},
        {"a run cut at the end of the data", k256, {1, 2, 3, 4, 5, 6, 0xFF, 7, 8}, {1, 2, 3, 4, 5, 6, 7, 7}},
        {"0xC0 writes nothing and takes its value byte", k256, {0xC0, 5, 1, 2, 0xC0, 0xC0, 3, 4, 5, 6, 7, 8},
         {1, 2, 3, 4, 5, 6, 7, 8}},
        {"bytes of 0xC0 and more are runs", k256, {0xC1, 0xC0, 0xC1, 0xFF, 0xC2, 0xD5, 0xC1, 0xC1, 1, 2, 3},
         {0xC0, 0xFF, 0xD5, 0xD5, 0xC1, 1, 2, 3}},
        {"a run byte with no value ends the data", k256, {1, 2, 0xC3}, {1, 2, 0, 0, 0, 0, 0, 0}},
        {"data that stops short", k256, {1, 2, 3}, {1, 2, 3, 0, 0, 0, 0, 0}},
        {"no data", k256, {}, {0, 0, 0, 0, 0, 0, 0, 0}},
        {"the last byte within twice the decoded size", k256, lastByteInReach, {7, 9, 0, 0, 0, 0, 0, 0}},
        {"nothing beyond twice the decoded size", k256, pastReach, {0, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The two sizes match the decoded vectors: 4 x 2 x 1 = 8 bytes, and 2 x 2 x 3 = 12 bytes.
        PcxFile file = c.kind == k256 ? testsupport::PcxHeaderFor(k256, 4, 2) : testsupport::PcxHeaderFor(k24, 2, 2);
        file.data = c.data;
        const auto bitmap = Loaded(MakePcx(file));
        ASSERT_FALSE(bitmap->IsEmpty());
        EXPECT_EQ(DecodedData(*bitmap, c.kind), c.decoded);
    }
}

// The encoded data is taken with one read of at most twice the decoded size:
// a true-colour picture (no table to look for) leaves the stream just after it.
TEST(PcxReader, ReadsAtMostTwiceTheDecodedSize)
{
    PcxFile file = testsupport::PcxHeaderFor(PcxKind::TrueColour, 2, 2); // 12 decoded bytes
    file.data.assign(100, 0x01);
    // 100 bytes are offered, but only 24 are taken: 7 + 128 + 24 = 159.
    EXPECT_EQ(Read(MakePcx(file)).position, kLead + 128 + 24);
    file.data.assign(20, 0x01);
    // Here the data runs out at 20 bytes, so the stream ends at 7 + 128 + 20 = 155.
    EXPECT_EQ(Read(MakePcx(file)).position, kLead + 128 + 20);
}

// ---- refused files --------------------------------------------------------------

TEST(PcxReader, RefusedFilesLeaveNoBitmapAndTheStreamAtTheHeader)
{
    const Bytes good = pcx(PcxKind::Indexed256, 2, 2, {1, 2, 3, 4});
    // Builds a valid 2 x 2 picture of 256 colours and applies one change before writing it, so
    // each case differs from a readable file in the changed fields only.
    const auto with = [](const std::function<void(PcxFile&)>& change) {
        PcxFile file = testsupport::PcxPicture(PcxKind::Indexed256, 2, 2, {1, 2, 3, 4});
        change(file);
        return MakePcx(file);
    };
    const auto kind = [&](int bits, int planes) {
        return with([=](PcxFile& s) {
            s.bitsPerPixel = static_cast<std::uint8_t>(bits);
            s.planes = static_cast<std::uint8_t>(planes);
        });
    };
    struct Case {
        const char* name;
        Bytes file;
        const char* reason; // a part of the diagnostic
    };
    // Heights and widths are counted as the maximum minus the minimum plus one. yMin 2 with yMax 1
    // gives height 0, and a minimum of 65535 with a maximum of 0 is below 0. The last two cases
    // declare 65536 x 65536 pixels, and the reader must refuse them before allocating.
    const Case cases[] = {
        {"127 bytes", Bytes(good.begin(), good.begin() + 127), "too short"},
        {"nothing", {}, "too short"},
        {"manufacturer 11", with([](PcxFile& s) { s.manufacturer = 11; }), "manufacturer"},
        {"manufacturer 0", with([](PcxFile& s) { s.manufacturer = 0; }), "manufacturer"},
        {"2 bits, 1 plane", kind(2, 1), "2 bits per pixel in 1 planes"},
        {"1 bit, 2 planes", kind(1, 2), "1 bits per pixel in 2 planes"},
        {"1 bit, 3 planes", kind(1, 3), "Unsupported"},
        {"4 bits, 4 planes", kind(4, 4), "Unsupported"},
        {"8 bits, 2 planes", kind(8, 2), "Unsupported"},
        {"8 bits, 4 planes", kind(8, 4), "Unsupported"},
        {"24 bits, 1 plane", kind(24, 1), "Unsupported"},
        {"1 bit, no planes", kind(1, 0), "Unsupported"},
        {"height 0", with([](PcxFile& s) { s.yMin = 2;
             s.yMax = 1; }), "without data"},
        {"height below 0", with([](PcxFile& s) { s.yMin = 65535;
             s.yMax = 0; }), "without data"},
        {"no bytes per line", with([](PcxFile& s) { s.bytesPerLine = 0; }), "without data"},
        {"width 0", with([](PcxFile& s) { s.xMin = 5;
             s.xMax = 4; }), "width"},
        {"width below 0", with([](PcxFile& s) { s.xMin = 65535;
             s.xMax = 0; }), "width"},
        {"65536 x 65536 true colour", with([](PcxFile& s) {
             s.planes = 3;
             s.xMax = s.yMax = 65535;
             s.bytesPerLine = 65535;
         }),
         "does not fit"},
        {"65536 x 65536 of 256 colours", with([](PcxFile& s) { s.xMax = s.yMax = 65535; }), "does not fit"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome outcome = Read(c.file);
        EXPECT_FALSE(outcome.result);
        EXPECT_EQ(outcome.bitmap, nullptr);
        // A refused read must leave the stream where it found it, right at the header.
        EXPECT_EQ(outcome.position, kLead);
        // Only a part of the diagnostic is required, so the wording around it may change.
        EXPECT_NE(outcome.diagnostic.find(c.reason), std::string::npos) << outcome.diagnostic;
    }
}

TEST(PcxReader, AFailedReadDropsThePictureOfTheLastOne)
{
    TPcxReader reader;
    TMemoryStream good(pcx(PcxKind::Mono, 3, 1, {1, 0, 1}));
    ASSERT_TRUE(reader.LoadFromStream(good));
    ASSERT_NE(reader.Bitmap(), nullptr);
    // 200 zero bytes have manufacturer 0, so the reader must refuse them.
    TMemoryStream bad(Bytes(200, 0));
    EXPECT_FALSE(reader.LoadFromStream(bad));
    // The bitmap of the earlier successful read must be gone, not left in place as if it belonged
    // to the failed one.
    EXPECT_EQ(reader.Bitmap(), nullptr);
    // This stream has no lead, so its start is position 0.
    EXPECT_EQ(bad.Position(), 0);
    EXPECT_NE(reader.Diagnostic(), "");
}

// ---- headers that disagree with the data ----------------------------------------

// Lines longer or shorter than the picture's rows, and windows away from 0:
// the picture is made from what fits, and no row spills into another (or out
// of the pixel block, which the address sanitizer would report).
TEST(PcxReader, LinesOfAnyLengthFillOnlyTheirOwnRows)
{
    struct Case {
        const char* name;
        PcxFile file;
        std::vector<Bytes> rows; // each whole row, top first
    };
    // Header fields for the kind and size, with bytesPerLine overridden so that lines can be
    // longer or shorter than the rows.
    const auto header = [](PcxKind kind, int width, int height, int bytesPerLine) {
        PcxFile file = testsupport::PcxHeaderFor(kind, width, height);
        file.bytesPerLine = static_cast<std::uint16_t>(bytesPerLine);
        return file;
    };
    // Decoded lines of `bytesPerLine` bytes, each starting with the given bytes.
    const auto lines = [](int bytesPerLine, const std::vector<Bytes>& starts) {
        Bytes decoded;
        for (const Bytes& start : starts) {
            Bytes line = start;
            line.resize(static_cast<std::size_t>(bytesPerLine), 0);
            decoded.insert(decoded.end(), line.begin(), line.end());
        }
        return testsupport::EncodeRuns(decoded);
    };
    std::vector<Case> cases;
    {
        PcxFile s = header(PcxKind::Indexed256, 1, 2, 65535);
        s.data = lines(65535, {{1, 2, 3, 4, 5, 6}, {7, 8, 9, 10, 11}});
        cases.push_back({"256 colours, 65535 bytes per line", s, {{1, 2, 3, 4}, {7, 8, 9, 10}}});
    }
    {
        PcxFile s = header(PcxKind::Mono, 1, 2, 65535);
        s.data = lines(65535, {{0x80, 0xFF, 0xFF, 0xFF, 0xFF}, {1, 2, 3, 4, 5}});
        cases.push_back({"monochrome, 65535 bytes per line", s, {{0x80, 0xFF, 0xFF, 0xFF}, {1, 2, 3, 4}}});
    }
    {
        // Plane k gives bit k of each pixel, taking pixels from the high bit down. Pixel 0 gets 1;
        // pixel 1 gets 1 + 2 = 3; pixel 2 gets 1 + 4 + 8 = 13. That gives 0x13, 0xD0. The 0xFF in
        // plane 0 lies past pixel 2.
        PcxFile s = header(PcxKind::FourPlanes, 3, 1, 65535);
        s.data = lines(65535, {{0xE0, 0xFF}, {0x40}, {0x20}, {0x20}});
        cases.push_back({"4 planes, 65535 bytes per line", s, {{0x13, 0xD0, 0, 0}}});
    }
    {
        // Each row is three lines, red, green, then blue, stored as blue, green, red. The 9s lie
        // past the single pixel and are dropped.
        PcxFile s = header(PcxKind::TrueColour, 1, 2, 65535);
        s.data = lines(65535, {{1, 9}, {2, 9}, {3, 9}, {0x11, 9}, {0x12, 9}, {0x13, 9}});
        cases.push_back({"true colour, 65535 bytes per line", s, {{3, 2, 1, 0}, {0x13, 0x12, 0x11, 0}}});
    }
    {
        PcxFile s = header(PcxKind::Indexed256, 1, 3, 5);
        s.data = lines(5, {{1, 2, 3, 4, 5}, {6, 7, 8, 9, 10}, {11, 12, 13, 14, 15}});
        cases.push_back({"256 colours, one byte more than a row", s, {{1, 2, 3, 4}, {6, 7, 8, 9}, {11, 12, 13, 14}}});
    }
    {
        // Nine 4-bit pixels fill 5 bytes of an 8-byte row. The first line's ninth byte, 0x11, does
        // not fit, and the second line fills the row with its bytes and zeros.
        PcxFile s = header(PcxKind::Packed16, 9, 2, 9);
        s.data = lines(9, {{0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE, 0xF0, 0x11}, {0x21, 0x43, 0x65, 0x87, 0xA9}});
        cases.push_back({"4 bits packed, 9 bytes per line into rows of 8", s,
                         {{0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE, 0xF0}, {0x21, 0x43, 0x65, 0x87, 0xA9, 0, 0, 0}}});
    }
    {
        PcxFile s = header(PcxKind::Indexed256, 6, 2, 2);
        s.data = lines(2, {{1, 2}, {3, 4}});
        cases.push_back({"256 colours, fewer bytes per line than pixels", s,
                         {{1, 2, 0, 0, 0, 0, 0, 0}, {3, 4, 0, 0, 0, 0, 0, 0}}});
    }
    {
        // One byte per line reaches pixel 0 only. The other two pixels and the padding of the
        // 12-byte row stay zero.
        PcxFile s = header(PcxKind::TrueColour, 3, 1, 1);
        s.data = lines(1, {{1}, {2}, {3}});
        cases.push_back({"true colour, fewer bytes per line than pixels", s, {{3, 2, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0}}});
    }
    {
        // One byte per plane covers pixels 0 to 7. Plane 0 sets bit 0 of each, and plane 3's 0x01
        // adds 8 to pixel 7, giving 9. The rest of the 20 pixels stay 0.
        PcxFile s = header(PcxKind::FourPlanes, 20, 1, 1);
        s.data = lines(1, {{0xFF}, {0}, {0}, {0x01}});
        cases.push_back({"4 planes, fewer bytes per line than pixels", s,
                         {{0x11, 0x11, 0x11, 0x19, 0, 0, 0, 0, 0, 0, 0, 0}}});
    }
    {
        // The window spans 65533 to 65535, 3 pixels wide and 2 high. Its offset must not change
        // where the bytes land.
        PcxFile s = header(PcxKind::Indexed256, 3, 2, 4);
        s.xMin = 65533;
        s.xMax = 65535;
        s.yMin = 65534;
        s.yMax = 65535;
        s.data = lines(4, {{1, 2, 3}, {4, 5, 6}});
        cases.push_back({"a window at the far end of the range", s, {{1, 2, 3, 0}, {4, 5, 6, 0}}});
    }
    {
        // 0xC5 is a run byte with no value after it, so only the 1 is decoded.
        PcxFile s = header(PcxKind::Indexed256, 3, 2, 4);
        s.data = {1, 0xC5};
        cases.push_back({"data that ends inside a run", s, {{1, 0, 0, 0}, {0, 0, 0, 0}}});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto bitmap = Loaded(MakePcx(c.file));
        ASSERT_FALSE(bitmap->IsEmpty());
        EXPECT_EQ(Rows(*bitmap), c.rows);
    }
}

// A header may declare a 2 GiB bitmap that a file of 1 KiB fills one row of:
// the bitmap is allocated (its pages stay untouched) but only the rows the
// data reached are laid out. Laying out every row touched the whole bitmap
// and the decoded lines, 4 GiB and minutes for 128 bytes of header.
TEST(PcxReader, AShortFileDeclaringAHugePictureTouchesOnlyTheRowsItsDataFills)
{
    struct Case {
        PcxKind kind;
        int width;
        int height;
        std::uint16_t bytesPerLine;
    };
    // The existing row sizes here come from width 65535, padded at one byte per pixel for 256
    // colours and at three bytes per pixel for true colour.
    const Case cases[] = {
        {PcxKind::Indexed256, 65535, 32767, 65535}, // rows of 65536 bytes: 2 GiB less 64 KiB
        {PcxKind::FourPlanes, 65535, 65535, 8192},  // rows of 32768 bytes, each pixel put together from 4 planes
        {PcxKind::TrueColour, 65535, 10922, 65535}, // rows of 196608 bytes
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.kind));
        PcxFile file = testsupport::PcxHeaderFor(c.kind, c.width, c.height);
        file.bytesPerLine = c.bytesPerLine;
        // 448 runs of 63 bytes each decode to 28224 bytes, which is less than one row of any case,
        // so only row 0 gets data.
        for (int run = 0; run < 448; ++run) {
            file.data.insert(file.data.end(), {0xFF, 0x55}); // 63 bytes of 0x55 each
        }
        const Bytes bytes = MakePcx(file);
        // 128 header bytes plus 896 data bytes.
        ASSERT_EQ(bytes.size(), 1024u);

        // The growth of resident memory across the read counts the pages it touched, which
        // excludes allocated pages that were never written.
        const std::int64_t before = qvtest::ResidentBytes();
        const Outcome read = Read(bytes);
        const std::int64_t touched = qvtest::ResidentBytes() - before;
        ASSERT_TRUE(read.result) << read.diagnostic;
        EXPECT_EQ(read.bitmap->Width(), c.width);
        EXPECT_EQ(read.bitmap->Height(), c.height);
        EXPECT_LT(touched, std::int64_t{64} << 20) << "bytes touched by reading a 1 KiB file";
        const std::uint8_t* first = read.bitmap->ScanLine(0);
        // 0x55 reached the start of row 0, whichever kind is used.
        EXPECT_LT(std::count(first, first + 64, 0), 64) << "the first row holds the data";
        const std::uint8_t* last = read.bitmap->ScanLine(c.height - 1);
        EXPECT_EQ(std::count(last, last + 64, 0), 64) << "the last row is zero";
    }
}

// ---- files and the loader ---------------------------------------------------------

class PcxFiles : public ::testing::Test {
protected:
    // Writes the bytes under the temporary folder and returns the file's path.
    std::string Write(const std::string& name, const Bytes& bytes) { return folder.WriteFile(name, bytes); }

    qvtest::TempFolder folder{"qv-pcx-"};
};

TEST_F(PcxFiles, LoadFromFileReadsTheFileOrFails)
{
    TPcxReader reader;
    EXPECT_TRUE(reader.LoadFromFile(Write("a.pcx", pcx(PcxKind::TrueColour, 2, 1, {RGB(1, 2, 3), RGB(4, 5, 6)}))));
    ASSERT_NE(reader.Bitmap(), nullptr);
    EXPECT_EQ(Colours(*reader.Bitmap()), (std::vector<COLORREF>{RGB(1, 2, 3), RGB(4, 5, 6)}));

    // A missing file must also drop the bitmap of the read before it.
    EXPECT_FALSE(reader.LoadFromFile(folder / "missing.pcx"));
    EXPECT_EQ(reader.Bitmap(), nullptr);
    EXPECT_NE(reader.Diagnostic().find("Cannot open the file"), std::string::npos) << reader.Diagnostic();
}

// The ".pcx" branch passes the reader's picture on, and after a failed read a
// value that refers to no bitmap at all, with the reader's reason.
TEST_F(PcxFiles, TheLoaderPassesOnThePictureOrNoBitmap)
{
    // The name's extension is in upper case, yet the result is the 1-bit picture of the PCX
    // reader.
    const picture::TPictureLoad good =
        picture::LoadPicture(Write("Good.PCX", pcx(PcxKind::Mono, 3, 2, {1, 0, 1, 0, 1, 0})));
    EXPECT_TRUE(good.Sent);
    ASSERT_NE(good.Bitmap, nullptr);
    EXPECT_EQ(good.Bitmap->Width(), 3);
    EXPECT_EQ(good.Bitmap->Height(), 2);
    EXPECT_EQ(good.Bitmap->GetPixelFormat(), picture::rf1Bit);
    EXPECT_EQ(good.Diagnostic, "");

    struct Case {
        const char* name;
        Bytes bytes;
        const char* reason;
    };
    // The first file is not a PCX file, but its name sends it to the PCX reader, which refuses it
    // as too short. The second declares 2 bits in 1 plane, the kind that the reader refuses.
    const Case cases[] = {
        {"bad.pcx", {'B', 'M', 0, 0}, "too short"},
        {"cga.pcx", [] {
             PcxFile s = testsupport::PcxPicture(PcxKind::Mono, 2, 1, {0, 1});
             s.bitsPerPixel = 2;
             return MakePcx(s);
         }(),
         "Unsupported"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const picture::TPictureLoad bad = picture::LoadPicture(Write(c.name, c.bytes));
        // Sent stays true after a failed read. What marks the failure is the null bitmap together
        // with the reader's reason.
        EXPECT_TRUE(bad.Sent);
        EXPECT_EQ(bad.Bitmap, nullptr);
        EXPECT_NE(bad.Diagnostic.find(c.reason), std::string::npos) << bad.Diagnostic;
    }
}

} // namespace
