// Conformance of BMP reading over the public collection of BMP files from other
// programs. Each file is classified from its own header bytes by the reading
// rules (loads or fails, and what a load leaves in the bitmap), loaded with
// TRasterBitmap::LoadFromFile, and its pixels are compared through ReadPixel
// with an independent decoder, Python's PIL. A reviewed table of every file's
// outcome (bmp_public_outcomes.h) stands beside the classification, so that a
// mistake the two share cannot pass.

#include "picture/raster_bitmap.h"
#include "platform/gdi_types.h"
#include "tests/picture/bmp_public_outcomes.h"
#include "tests/support/file_contents.h"
#include "tests/support/pil_reference.h"
#include "tests/support/public_testdata.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using picture::TRasterBitmap;
using picture::TRasterFormat;
using platform::BITMAPINFOHEADER;
using platform::COLORREF;

const fs::path kBmpRoot = qvtest::PublicFolder("bmp");

TRasterFormat FormatOfCount(unsigned bitCount)
{
    switch (bitCount) {
    case 1: return picture::rf1Bit;
    case 4: return picture::rf4Bit;
    case 8: return picture::rf8Bit;
    case 16: return picture::rf16Bit555;
    case 24: return picture::rf24Bit;
    case 32: return picture::rf32Bit;
    default: return picture::rfOther;
    }
}

std::string FormatName(TRasterFormat format)
{
    static const char* const names[] = {"rfDevice",   "rf1Bit",     "rf4Bit",  "rf8Bit", "rf16Bit555",
                                        "rf16Bit565", "rf24Bit",    "rf32Bit", "rfOther"};
    return format <= picture::rfOther ? names[format] : "format " + std::to_string(int{format});
}

std::string HeaderText(const BITMAPINFOHEADER& h)
{
    std::ostringstream text;
    text << "size " << h.biSize << ", " << h.biWidth << " x " << h.biHeight << ", planes " << h.biPlanes
         << ", bits " << h.biBitCount << ", compression " << h.biCompression << ", image size " << h.biSizeImage
         << ", resolution " << h.biXPelsPerMeter << " x " << h.biYPelsPerMeter << ", colours " << h.biClrUsed
         << " / " << h.biClrImportant;
    return text.str();
}

enum class Outcome { Fails, Loads, FailsOrLoads };

// What reading a file must give, worked out from the file's bytes alone.
struct Expectation {
    Outcome outcome = Outcome::Fails;
    std::string why;        // the rule that decides a failure
    std::string diagnostic; // the reader's text, for the checks that name one
    // The rest describes a load.
    BITMAPINFOHEADER header{};
    std::array<std::uint8_t, 1024> colorTable{};
    int tableEntries = 0; // colour-table slots filled from the file
    std::vector<std::uint8_t> bits;
    std::int64_t rowSize = 0;
    bool cutShort = false; // fewer pixel bytes in the file than rows; the rest stays zero
    TRasterFormat targetFormat = picture::rfOther;
    TRasterFormat pixelFormat = picture::rfOther;
    bool showsPicture = false; // GDI can make a section from the header

    int Width() const { return header.biWidth; }
    int Height() const { return header.biHeight < 0 ? -header.biHeight : header.biHeight; }
    bool TopDown() const { return header.biHeight < 0; }
};

Expectation Classify(const std::vector<std::uint8_t>& file)
{
    Expectation e;
    const std::int64_t size = static_cast<std::int64_t>(file.size());
    auto has = [&](std::int64_t at, std::int64_t n) { return at >= 0 && n >= 0 && at + n <= size; };
    auto u16 = [&](std::int64_t at) { return static_cast<std::uint16_t>(file[at] | file[at + 1] << 8); };
    auto u32 = [&](std::int64_t at) { return static_cast<std::uint32_t>(u16(at) | std::uint32_t{u16(at + 2)} << 16); };
    auto fails = [&](std::string why, std::string diagnostic = {}) {
        e.outcome = Outcome::Fails;
        e.why = std::move(why);
        e.diagnostic = std::move(diagnostic);
        return e;
    };

    if (size < 14)
        return fails("shorter than a file header");
    // Without "BM" the stream starts with the info header and the pixels follow the colour table.
    const bool fileHeader = file[0] == 'B' && file[1] == 'M';
    std::int64_t gap = fileHeader ? static_cast<std::int32_t>(u32(10) - 14u) : 0;
    const bool sizeFlag = fileHeader && u32(2) != 0;
    std::int64_t pos = fileHeader ? 14 : 0;

    if (!has(pos, 4))
        return fails("no header size");
    const std::uint32_t headerSize = u32(pos);
    int entrySize = 4;
    BITMAPINFOHEADER& h = e.header;
    if (headerSize == 40) {
        if (!has(pos, 40))
            return fails("info header cut short");
        std::memcpy(&h, &file[pos], 40);
    } else if (headerSize == 12) {
        if (!has(pos, 12))
            return fails("core header cut short");
        h.biSize = 40;
        h.biWidth = u16(pos + 4);
        h.biHeight = u16(pos + 6);
        h.biPlanes = u16(pos + 8);
        h.biBitCount = u16(pos + 10);
        entrySize = 3;
    } else {
        return fails("header size " + std::to_string(headerSize));
    }
    pos += headerSize;

    e.targetFormat = FormatOfCount((unsigned{h.biBitCount} * h.biPlanes) & 0xFF);
    const bool sixteen = e.targetFormat == picture::rf16Bit555;
    if (sixteen && h.biCompression != 0 && h.biCompression != 3)
        return fails("16 bits with compression " + std::to_string(h.biCompression), "Unsupported bitmap format");
    if (h.biWidth <= 0)
        return fails("width " + std::to_string(h.biWidth), "Bitmap width must be > 0");
    if (h.biHeight == 0 || h.biHeight == std::numeric_limits<std::int32_t>::min())
        return fails("height " + std::to_string(h.biHeight), "Bitmap height must be > 0");
    e.rowSize = (std::int64_t{h.biWidth} * h.biBitCount + 31) / 32 * 4;
    const std::int64_t bitsSize = e.rowSize * e.Height();
    if (bitsSize == 0)
        return fails("bit count 0 gives no pixel rows", "No memory");
    if (bitsSize > std::numeric_limits<std::int32_t>::max())
        return fails("pixel rows of " + std::to_string(bitsSize) + " bytes do not fit 32 bits");

    // The colour table (or the 16-bit masks) sits between the info header and
    // the pixels; bfOffBits, when there is one, overrides its nominal length.
    std::int64_t table = h.biBitCount <= 8 ? (std::int64_t{1} << h.biBitCount) * entrySize : sixteen ? 12 : 0;
    if (gap != 0) {
        gap = static_cast<std::int32_t>(gap - headerSize);
        if (table != gap)
            table = sixteen ? (gap == 0 ? 0 : 12) : gap;
    }
    // A gap shorter than the header, a table beyond the 256 slots or a 3-byte
    // table of odd length is the reader's choice: it fails, or fills the
    // slots that fit and skips the rest.
    const bool readersChoice = gap < 0 || table > 1024 || (entrySize == 3 && table % 3 != 0);
    std::int64_t slotBytes = std::min<std::int64_t>(table, entrySize == 4 ? 1024 : 768);
    if (entrySize == 3)
        slotBytes -= slotBytes % 3;
    if (table > 0) {
        if (table <= gap)
            gap -= table;
        if (!has(pos, slotBytes))
            return fails("colour table cut short");
        if (entrySize == 4) {
            std::memcpy(e.colorTable.data(), &file[pos], slotBytes);
            e.tableEntries = static_cast<int>(slotBytes / 4);
        } else {
            for (std::int64_t i = 0; i < slotBytes / 3; ++i)
                std::memcpy(&e.colorTable[i * 4], &file[pos + i * 3], 3);
            e.tableEntries = static_cast<int>(slotBytes / 3);
        }
        pos += table;
    }
    if (gap > 0)
        pos += gap;

    // A non-zero bfSize lets short pixel data through: the last BitsSize bytes
    // of the file when there are enough, else what is there.
    std::int64_t n = sizeFlag ? std::min(bitsSize, size - pos) : bitsSize;
    if (n < bitsSize && pos >= bitsSize - n) {
        pos -= bitsSize - n;
        n = bitsSize;
    }
    if (n < 0 || !has(pos, n))
        return fails(sizeFlag ? "pixel data beyond the end" : "pixel data cut short and bfSize 0");
    e.bits.assign(static_cast<std::size_t>(bitsSize), 0);
    std::copy_n(file.begin() + pos, n, e.bits.begin());
    e.cutShort = n < bitsSize;

    e.outcome = readersChoice ? Outcome::FailsOrLoads : Outcome::Loads;
    e.pixelFormat = FormatOfCount(h.biBitCount);
    if (e.pixelFormat == picture::rf16Bit555 && h.biCompression == 3)
        e.pixelFormat = picture::rf16Bit565;
    // GDI makes sections of uncompressed 1, 4, 8, 16, 24 and 32-bit rows and
    // of 16 and 32-bit bit fields only; run-length data and other bit counts
    // load but show no picture.
    const unsigned bc = h.biBitCount;
    e.showsPicture = (h.biCompression == 0 && (bc == 1 || bc == 4 || bc == 8 || bc == 16 || bc == 24 || bc == 32)) ||
                     (h.biCompression == 3 && (bc == 16 || bc == 32));
    return e;
}

// Red, green and blue masks of a 16 or 32-bit header.
std::array<std::uint32_t, 3> ChannelMasks(const Expectation& e)
{
    if (e.header.biCompression == 3) {
        std::array<std::uint32_t, 3> masks{};
        std::memcpy(masks.data(), e.colorTable.data(), sizeof masks);
        return masks;
    }
    if (e.header.biBitCount == 16)
        return {0x7C00, 0x03E0, 0x001F};
    return {0xFF0000, 0x00FF00, 0x0000FF};
}

// Significant bits of each 8-bit channel (red, green, blue) that a decoder
// must agree on: decoders widen 5-bit and other short fields to 8 bits in
// different ways, so only the field's own bits are compared.
std::array<int, 3> ChannelPrecision(const Expectation& e)
{
    std::array<int, 3> precision{8, 8, 8};
    if (e.header.biBitCount == 16 || e.header.biBitCount == 32) {
        const auto masks = ChannelMasks(e);
        for (int c = 0; c < 3; ++c) {
            const int width = std::popcount(masks[c]);
            precision[c] = width == 0 ? 8 : std::min(width, 8);
        }
    }
    return precision;
}

std::uint8_t Field(std::uint32_t pixel, std::uint32_t mask)
{
    if (mask == 0)
        return 0;
    const int width = std::popcount(mask);
    const std::uint32_t value = (pixel & mask) >> std::countr_zero(mask);
    return static_cast<std::uint8_t>(width >= 8 ? value >> (width - 8) : value << (8 - width));
}

// Decodes the expected pixel rows with the expected colour table, top row
// first, as 0x00BBGGRR. usesUnreadSlot tells whether an index points past the
// slots that the file filled.
std::vector<COLORREF> DecodeExpected(const Expectation& e, bool& usesUnreadSlot)
{
    usesUnreadSlot = false;
    const int bc = e.header.biBitCount;
    const auto masks = ChannelMasks(e);
    std::vector<COLORREF> colors;
    colors.reserve(static_cast<std::size_t>(e.Width()) * e.Height());
    for (int y = 0; y < e.Height(); ++y) {
        const std::uint8_t* row = &e.bits[(e.TopDown() ? y : e.Height() - 1 - y) * e.rowSize];
        for (int x = 0; x < e.Width(); ++x) {
            if (bc <= 8) {
                const int bit = x * bc;
                const int index = (row[bit / 8] >> (8 - bc - bit % 8)) & ((1 << bc) - 1);
                usesUnreadSlot = usesUnreadSlot || index >= e.tableEntries;
                const std::uint8_t* slot = &e.colorTable[index * 4];
                colors.push_back(platform::RGB(slot[2], slot[1], slot[0]));
            } else if (bc == 24) {
                const std::uint8_t* p = row + x * 3;
                colors.push_back(platform::RGB(p[2], p[1], p[0]));
            } else {
                std::uint32_t pixel = 0;
                std::memcpy(&pixel, row + x * (bc / 8), bc / 8);
                colors.push_back(
                    platform::RGB(Field(pixel, masks[0]), Field(pixel, masks[1]), Field(pixel, masks[2])));
            }
        }
    }
    return colors;
}

std::string OutcomeText(const TRasterBitmap& bitmap)
{
    if (bitmap.IsEmpty())
        return "fails: " + bitmap.Diagnostic();
    return "loads " + std::to_string(bitmap.Width()) + "x" + std::to_string(bitmap.Height()) + " " +
           FormatName(bitmap.GetPixelFormat());
}

std::string ColorText(COLORREF color)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", color);
    return text;
}

void CheckStorage(const TRasterBitmap& bitmap, const Expectation& expected)
{
    ASSERT_NE(bitmap.Header(), nullptr);
    EXPECT_EQ(bitmap.Width(), expected.Width());
    EXPECT_EQ(bitmap.Height(), expected.Height());
    EXPECT_TRUE(bitmap.Kind() == picture::bkIndependent);
    EXPECT_EQ(FormatName(bitmap.GetPixelFormat()), FormatName(expected.pixelFormat));
    EXPECT_EQ(FormatName(bitmap.TargetFormat()), FormatName(expected.targetFormat));
    EXPECT_EQ(HeaderText(bitmap.Header()->bmiHeader), HeaderText(expected.header));
    EXPECT_EQ(bitmap.Diagnostic(), "");

    const auto* table = reinterpret_cast<const std::uint8_t*>(bitmap.Header()->bmiColors);
    const auto tableEnd = std::mismatch(expected.colorTable.begin(), expected.colorTable.end(), table).first;
    if (tableEnd != expected.colorTable.end()) {
        const int slot = static_cast<int>(tableEnd - expected.colorTable.begin()) / 4;
        std::uint32_t want = 0, got = 0;
        std::memcpy(&want, &expected.colorTable[slot * 4], 4);
        std::memcpy(&got, table + slot * 4, 4);
        ADD_FAILURE() << "colour table slot " << slot << " holds " << ColorText(got) << ", the file gives "
                      << ColorText(want) << " (" << expected.tableEntries << " slots come from the file)";
    }

    // The rows are kept exactly as stored, in memory, until someone needs a section.
    EXPECT_FALSE(bitmap.BitsInSection());
    EXPECT_FALSE(static_cast<bool>(bitmap.Handle()));
    ASSERT_EQ(bitmap.BitsSize(), static_cast<std::int64_t>(expected.bits.size()));
    ASSERT_NE(bitmap.Bits(), nullptr);
    const auto bitsEnd = std::mismatch(expected.bits.begin(), expected.bits.end(), bitmap.Bits()).first;
    EXPECT_TRUE(bitsEnd == expected.bits.end())
        << "pixel rows differ from the file from byte " << (bitsEnd - expected.bits.begin()) << " of "
        << expected.bits.size() << (expected.cutShort ? " (the file's pixel data is cut short)" : "");
}

void CheckPixels(TRasterBitmap& bitmap, const Expectation& expected, const fs::path& path)
{
    const int width = expected.Width();
    const int height = expected.Height();
    if (!expected.showsPicture) {
        // Run-length rows, bit counts GDI has no layout for and unknown
        // compressions load, but no section can be made from their header.
        EXPECT_FALSE(static_cast<bool>(bitmap.GetHandle()));
        EXPECT_EQ(bitmap.Diagnostic().rfind("Can not create DIB section, error: ", 0), 0u)
            << "diagnostic: " << bitmap.Diagnostic();
        int shown = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                shown += bitmap.ReadPixel(x, y) != platform::CLR_INVALID;
        EXPECT_EQ(shown, 0) << "pixels readable although no section can be made (compression "
                            << expected.header.biCompression << ", " << expected.header.biBitCount << " bits)";
        return;
    }

    bool usesUnreadSlot = false;
    const std::vector<COLORREF> decoded = DecodeExpected(expected, usesUnreadSlot);
    const qvtest::PilPicture pil = qvtest::DecodeWithPil(path);
    if (pil.status == qvtest::PilPicture::Status::Unavailable)
        GTEST_SKIP() << "pixel comparison skipped, /usr/bin/python3 has no usable PIL (python3-pil): " << pil.message;
    ASSERT_TRUE(pil.status != qvtest::PilPicture::Status::Broken) << pil.message;

    // PIL is the reference wherever it reads a file the way this reader does.
    // Where it plainly differs, the rows and colour table that the bitmap
    // keeps, decoded here, are the reference instead:
    // - PIL refuses the file: badpalettesize.bmp and Bad_clrsUsed.bmp (a
    //   colours-used count out of range, which this reader never looks at),
    //   pal8oversizepal.bmp (300 colours; the reader keeps 256 and skips the
    //   rest), rgb16-231.bmp, rgb32bf.bmp and rgb32-111110.bmp (bit-field
    //   masks PIL has no layout for), shortfile.bmp (cut short inside the
    //   pixel data, which a non-zero bfSize lets through).
    // - indices point past the slots the file fills: PIL makes up the missing
    //   palette entries (a grey ramp), the bitmap leaves those slots zero, so
    //   black: pal8badindex.bmp (101 colours), mmap_error.bmp (bfOffBits
    //   leaves no room for a colour table, so none is read).
    // - pixel data cut short that PIL does decode: PIL drops a partial last
    //   row, the bitmap keeps every byte there is.
    std::vector<COLORREF> reference;
    std::string source;
    if (pil.status == qvtest::PilPicture::Status::Refused) {
        reference = decoded;
        source = "the stored rows (PIL refuses the file: " + pil.message + ")";
    } else if (usesUnreadSlot) {
        reference = decoded;
        source = "the stored rows (indices beyond the file's colour table)";
    } else if (expected.cutShort) {
        reference = decoded;
        source = "the stored rows (pixel data cut short)";
    } else {
        ASSERT_EQ(pil.width, width) << "PIL's width";
        ASSERT_EQ(pil.height, height) << "PIL's height";
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                reference.push_back(pil.ColorAt(x, y));
        source = "PIL";
    }

    ::testing::Test::RecordProperty("pixel_reference", source);
    const std::array<int, 3> precision = ChannelPrecision(expected);
    auto same = [&](COLORREF a, COLORREF b) {
        if ((a | b) >> 24)
            return a == b;
        for (int c = 0; c < 3; ++c) {
            const int drop = 8 + 8 * c - precision[c];
            if (((a >> drop) & ((1u << precision[c]) - 1)) != ((b >> drop) & ((1u << precision[c]) - 1)))
                return false;
        }
        return true;
    };
    int wrong = 0;
    std::ostringstream first;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const COLORREF got = bitmap.ReadPixel(x, y);
            const COLORREF want = reference[static_cast<std::size_t>(y) * width + x];
            if (!same(got, want) && wrong++ < 5)
                first << " (" << x << "," << y << ") " << ColorText(got) << " not " << ColorText(want) << ";";
        }
    }
    EXPECT_EQ(wrong, 0) << "pixels differ from " << source << ", channel bits compared " << precision[0] << "/"
                        << precision[1] << "/" << precision[2] << ":" << first.str();
}

const bmp_public::ReviewedOutcome* ReviewedOutcomeOf(const std::string& file)
{
    for (const bmp_public::ReviewedOutcome& row : bmp_public::kReviewedOutcomes)
        if (row.file == file)
            return &row;
    return nullptr;
}

class BmpConformance : public ::testing::TestWithParam<std::string> {};

TEST_P(BmpConformance, LoadsAsItsHeaderSays)
{
    if (GetParam().empty())
        GTEST_SKIP() << qvtest::NoPublicFiles("BMP", kBmpRoot, "BMP");
    const fs::path path = kBmpRoot / GetParam();
    const std::vector<std::uint8_t> file = qvtest::ReadFileBytes(path);
    ASSERT_FALSE(file.empty()) << "cannot read " << path;
    const Expectation expected = Classify(file);

    TRasterBitmap bitmap;
    bitmap.LoadFromFile(path.string());
    const std::string outcome = OutcomeText(bitmap);
    qvtest::PrintOutcome(GetParam(), outcome);

    const bmp_public::ReviewedOutcome* reviewed = ReviewedOutcomeOf(GetParam());
    if (reviewed == nullptr) {
        ADD_FAILURE() << GetParam() << " has no row in the reviewed outcomes: add one, worked out from its header";
    } else {
        EXPECT_EQ(outcome, reviewed->outcome) << "reviewed: " << reviewed->why;
        const bool reviewedLoads = reviewed->outcome.starts_with("loads");
        if (expected.outcome != Outcome::FailsOrLoads) {
            EXPECT_EQ(expected.outcome == Outcome::Loads, reviewedLoads)
                << "the classification (" << (expected.why.empty() ? "loads" : expected.why)
                << ") disagrees with the reviewed outcome: " << reviewed->why;
        }
    }

    if (expected.outcome == Outcome::Fails) {
        EXPECT_TRUE(bitmap.IsEmpty()) << "must fail: " << expected.why;
        EXPECT_EQ(bitmap.Header(), nullptr);
        EXPECT_EQ(bitmap.Bits(), nullptr);
        if (!expected.diagnostic.empty()) {
            EXPECT_EQ(bitmap.Diagnostic(), expected.diagnostic) << expected.why;
        }
        return;
    }
    if (bitmap.IsEmpty()) {
        EXPECT_TRUE(expected.outcome == Outcome::FailsOrLoads) << "must load, failed with: " << bitmap.Diagnostic();
        EXPECT_EQ(bitmap.Header(), nullptr);
        return;
    }
    CheckStorage(bitmap, expected);
    if (HasFatalFailure())
        return;
    CheckPixels(bitmap, expected, path);
}

TEST(BmpConformanceTable, EveryReviewedFileIsInThePublicFolder)
{
    if (!fs::is_directory(kBmpRoot))
        GTEST_SKIP() << qvtest::NoPublicFiles("BMP", kBmpRoot, "BMP");
    for (const bmp_public::ReviewedOutcome& row : bmp_public::kReviewedOutcomes)
        EXPECT_TRUE(fs::is_regular_file(kBmpRoot / row.file)) << row.file << " is reviewed but missing";
}

INSTANTIATE_TEST_SUITE_P(PublicFiles, BmpConformance, ::testing::ValuesIn(qvtest::PublicFiles(kBmpRoot, {".bmp"})),
                         qvtest::FileParamName);

} // namespace
