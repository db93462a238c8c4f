// The JPEG reader on pictures encoded in the test with libjpeg's compressor,
// checked against a plain libjpeg decode of the same bytes; and the picture
// loader's branch for .jpg and .jpeg files.

#include "picture/jpeg_reader.h"
#include "picture/picture_loader.h"
#include "picture/raster_bitmap.h"
#include "platform/gdi_types.h"
#include "platform/stream.h"
#include "tests/support/jpeg_fixtures.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using picture::TJpegReader;
using picture::TRasterBitmap;
using picture::TRasterFormat;
using testsupport::Bytes;
using testsupport::DecodeWithLibjpeg;
using testsupport::JpegDecode;
using testsupport::JpegKind;
using testsupport::JpegOutput;
using testsupport::JpegShape;
using testsupport::MakeJpeg;

// The not-found value of testsupport::FindMarker and FindFrame, which the helpers below compare
// against before using an offset.
constexpr std::size_t npos = Bytes::size_type(-1);

// Loads the whole stream, then decodes it. The bitmap stays owned by the reader, and later
// DecodeBitmap calls return the same pointer until the next load, as the two-stage test checks.
TRasterBitmap* Decode(TJpegReader& reader, const Bytes& bytes)
{
    platform::TMemoryStream stream(bytes);
    reader.LoadFromStream(stream);
    return reader.DecodeBitmap();
}

// Chooses how the libjpeg reference decode presents its samples. Gray is quantised to 236 levels
// as the reader does, so indexes can be compared. CMYK and YCCK stay as four ink samples for
// ReferenceRgb to mix. Every other kind comes out as RGB.
JpegOutput ReferenceOutput(JpegKind kind)
{
    switch (kind) {
    case JpegKind::Gray: return JpegOutput::Gray236;
    case JpegKind::Cmyk:
    case JpegKind::Ycck: return JpegOutput::Cmyk;
    default: return JpegOutput::Rgb;
    }
}

// Red, green, blue of a reference pixel. CMYK samples are turned into colour
// as 255 · (1 − C) · (1 − K) for red (and M, Y for green and blue), the ink
// being 255 − sample for files with Adobe's marker (stored inverted) and the
// sample itself otherwise.
std::vector<int> ReferenceRgb(const JpegDecode& reference, int x, int y)
{
    // Pixel(x, y) points at the reference's `components` samples for that pixel.
    const std::uint8_t* p = reference.Pixel(x, y);
    if (reference.components == 3)
        return {p[0], p[1], p[2]};
    if (reference.components == 1) {
        // A quantised gray sample is an index; the colour map gives its level. at() throws on an
        // index past the map rather than reading beyond it.
        const int gray = reference.colorMap.at(p[0]);
        return {gray, gray, gray};
    }
    // With Adobe's marker the stored sample already equals 255 · (1 − ink); otherwise it is
    // inverted first. For example, a sample of 55 without the marker becomes 200.
    auto uncovered = [&](int sample) { return reference.sawAdobe ? sample : 255 - sample; };
    // The two uncovered values are multiplied and scaled back to 0..255. For example, C uncovered
    // 200 and K uncovered 128 give 200 · 128 / 255 = 100.39, which rounds to 100 red.
    auto mix = [&](int c) { return static_cast<int>(std::lround(uncovered(p[c]) * uncovered(p[3]) / 255.0)); };
    return {mix(0), mix(1), mix(2)};
}

// Compares every stored pixel with the reference: colour pictures byte for
// byte as blue, green, red; grayscale ones index for index. The padding at the
// end of each row must stay zero.
void ExpectPixels(TRasterBitmap& bitmap, const JpegDecode& reference)
{
    ASSERT_EQ(bitmap.Width(), reference.width);
    ASSERT_EQ(bitmap.Height(), reference.height);
    // Gray bitmaps are compared as raw indexes, not gray levels, because the reference went
    // through the same 236-level quantisation.
    const bool indexed = reference.components == 1;
    const int bytesPerPixel = indexed ? 1 : 3;
    int wrong = 0;
    std::ostringstream first;
    for (int y = 0; y < reference.height; ++y) {
        const std::uint8_t* row = bitmap.ScanLine(y);
        for (int x = 0; x < reference.width; ++x) {
            std::vector<int> got, want;
            if (indexed) {
                got = {row[x]};
                want = {reference.Pixel(x, y)[0]};
            } else {
                const std::vector<int> rgb = ReferenceRgb(reference, x, y);
                got = {row[3 * x], row[3 * x + 1], row[3 * x + 2]};
                // The bitmap stores blue, green, red, so the reference's red, green, blue is
                // reversed.
                want = {rgb[2], rgb[1], rgb[0]};
            }
            // Every mismatch is counted, but only the first five are described, to keep the
            // failure message short.
            if (got != want && wrong++ < 5) {
                first << " (" << x << "," << y << ")";
                for (std::size_t i = 0; i < got.size(); ++i)
                    first << " " << got[i] << (got[i] == want[i] ? "" : "≠" + std::to_string(want[i]));
                first << ";";
            }
        }
        // Bytes past width × bytes per pixel, up to ScanLineSize, are row padding and must all be
        // zero.
        for (int i = reference.width * bytesPerPixel; i < bitmap.ScanLineSize(); ++i)
            EXPECT_EQ(row[i], 0) << "padding byte " << i << " of row " << y;
    }
    EXPECT_EQ(wrong, 0) << "pixels differ from libjpeg's decode:" << first.str();
}

// ---- What each kind of picture becomes ------------------------------------

struct KindCase {
    // Used both as the printed parameter and, made alphanumeric, as the test's name.
    const char* name;
    JpegShape recipe;
};

// Lets gtest print the case by its name in failure messages instead of dumping the struct's bytes.
void PrintTo(const KindCase& c, std::ostream* os) { *os << c.name; }

class JpegKinds : public ::testing::TestWithParam<KindCase> {};

TEST_P(JpegKinds, DecodeToTheHeadersSizeWithLibjpegsPixels)
{
    const JpegShape& recipe = GetParam().recipe;
    const Bytes jpeg = MakeJpeg(recipe);
    const JpegDecode reference = DecodeWithLibjpeg(jpeg, ReferenceOutput(recipe.kind));
    // The reference must have decoded without a fatal error, or its pixels prove nothing.
    ASSERT_TRUE(reference.complete) << reference.message;

    TJpegReader reader;
    platform::TMemoryStream stream(jpeg);
    reader.LoadFromStream(stream);
    // The size is known after LoadFromStream alone, before any row is decoded.
    EXPECT_EQ(reader.Width(), static_cast<std::uint32_t>(recipe.width));
    EXPECT_EQ(reader.Height(), static_cast<std::uint32_t>(recipe.height));

    TRasterBitmap* bitmap = reader.DecodeBitmap();
    ASSERT_NE(bitmap, nullptr) << reader.Diagnostic();
    EXPECT_EQ(reader.Diagnostic(), "");
    const TRasterFormat format = recipe.kind == JpegKind::Gray ? picture::rf8Bit : picture::rf24Bit;
    EXPECT_EQ(bitmap->GetPixelFormat(), format);
    // The bitmap must be a device-independent one.
    EXPECT_EQ(bitmap->Kind(), picture::bkIndependent);
    ExpectPixels(*bitmap, reference);

    // Drawn through the raster layer, the corners show the reference colours
    // the right way up.
    for (const auto& [x, y] : {std::pair{0, 0}, std::pair{recipe.width - 1, recipe.height - 1}}) {
        // The top-left and bottom-right corners through ReadPixel catch a picture stored upside
        // down, which the scan-line comparison alone would not reveal.
        const std::vector<int> rgb = ReferenceRgb(reference, x, y);
        EXPECT_EQ(bitmap->ReadPixel(x, y), platform::RGB(rgb[0], rgb[1], rgb[2])) << "pixel " << x << "," << y;
    }
}

// The sizes are chosen to leave partial blocks, a single pixel and a single long row. The fifth
// field false gives CMYK without Adobe's marker, as its name says.
INSTANTIATE_TEST_SUITE_P(
    Pictures, JpegKinds,
    ::testing::Values(KindCase{"baseline YCbCr 4:2:0 of a size that cuts blocks", {17, 13, JpegKind::Ycc}},
                      KindCase{"progressive YCbCr", {40, 24, JpegKind::Ycc, true}},
                      KindCase{"RGB-coded", {16, 9, JpegKind::Rgb}},
                      KindCase{"grayscale", {23, 11, JpegKind::Gray}},
                      KindCase{"progressive grayscale", {30, 17, JpegKind::Gray, true}},
                      KindCase{"1 x 1", {1, 1, JpegKind::Ycc}},
                      KindCase{"one wide row", {300, 1, JpegKind::Ycc}},
                      KindCase{"CMYK with Adobe's marker", {19, 10, JpegKind::Cmyk}},
                      KindCase{"CMYK without a marker", {19, 10, JpegKind::Cmyk, false, false}},
                      KindCase{"YCCK with Adobe's marker", {21, 14, JpegKind::Ycck}},
                      KindCase{"YCCK progressive", {21, 14, JpegKind::Ycck, true}}),
    [](const ::testing::TestParamInfo<KindCase>& param) {
        // gtest names allow only letters, digits and underscores, so every other character becomes
        // '_'; for example "1 x 1" becomes "1_x_1".
        std::string name;
        for (const char* c = param.param.name; *c; ++c)
            name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
        return name;
    });

// The reader's gray map spaces 236 levels evenly from 0 to 255, and the dither may use only those
// indexes.
TEST(JpegReader, GrayscaleHas236EvenlySpacedGraysAndDitheredIndexes)
{
    TJpegReader reader;
    TRasterBitmap* bitmap = Decode(reader, MakeJpeg({64, 32, JpegKind::Gray}));
    ASSERT_NE(bitmap, nullptr) << reader.Diagnostic();
    ASSERT_EQ(bitmap->GetPixelFormat(), picture::rf8Bit);
    const platform::RGBQUAD* table = bitmap->Header()->bmiColors;
    for (int i = 0; i < 236; ++i) {
        // Entry i is i · 255 / 235 rounded; entry 118 is 128.04, so 128, and entry 235 is 255.
        const auto gray = static_cast<std::uint8_t>(std::lround(i * 255.0 / 235));
        EXPECT_EQ(table[i].rgbBlue, gray) << "entry " << i;
        EXPECT_EQ(table[i].rgbGreen, gray) << "entry " << i;
        EXPECT_EQ(table[i].rgbRed, gray) << "entry " << i;
        EXPECT_EQ(table[i].rgbReserved, 0) << "entry " << i;
    }
    // Marks each of the 256 possible byte values that appears as a pixel index.
    std::vector<bool> used(256);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 64; ++x)
            used[bitmap->ScanLine(y)[x]] = true;
    for (int i = 236; i < 256; ++i)
        EXPECT_FALSE(used[i]) << "index " << i << " lies past the colour map";
    // More than 50 distinct indexes show the dither really spreads over the map.
    EXPECT_GT(std::count(used.begin(), used.end(), true), 50) << "a varied picture uses many grays";
}

// ---- Two stages -----------------------------------------------------------

TEST(JpegReader, DecodesOnceAndHoldsTheBitmapUntilTheNextLoad)
{
    TJpegReader reader;
    TRasterBitmap* first = Decode(reader, MakeJpeg({12, 8}));
    ASSERT_NE(first, nullptr) << reader.Diagnostic();
    // Flipping a byte in place detects a second decode, which would write the original value back.
    first->ScanLine(0)[0] ^= 0xFF; // a second decode would undo this
    const std::uint8_t marked = first->ScanLine(0)[0];
    // The second call returns the held bitmap, unchanged.
    EXPECT_EQ(reader.DecodeBitmap(), first);
    EXPECT_EQ(first->ScanLine(0)[0], marked);

    // A new load replaces the previous picture with one of a different size and format.
    TRasterBitmap* other = Decode(reader, MakeJpeg({5, 7, JpegKind::Gray}));
    ASSERT_NE(other, nullptr) << reader.Diagnostic();
    EXPECT_EQ(other->Width(), 5);
    EXPECT_EQ(other->Height(), 7);
    EXPECT_EQ(other->GetPixelFormat(), picture::rf8Bit);

    // A file that fails leaves nothing of the one before.
    Decode(reader, Bytes{'n', 'o', 't', ' ', 'a', ' ', 'J', 'P', 'E', 'G'});
    // After a failed load nothing of the previous picture remains: the reader is empty, its size
    // is 0 and there is no bitmap.
    EXPECT_TRUE(reader.IsEmpty());
    EXPECT_EQ(reader.Width(), 0u);
    EXPECT_EQ(reader.DecodeBitmap(), nullptr);
}

TEST(JpegReader, ReadsFromTheStreamsPositionToItsEnd)
{
    Bytes bytes = {'j', 'u', 'n', 'k', '!'};
    const Bytes jpeg = MakeJpeg({9, 6});
    bytes.insert(bytes.end(), jpeg.begin(), jpeg.end());
    platform::TMemoryStream stream(bytes);
    // The position skips the five junk bytes, so the reader must start where the stream stands,
    // not at its beginning.
    stream.SetPosition(5);

    TJpegReader reader;
    reader.LoadFromStream(stream);
    // Loading consumes everything from the position to the end.
    EXPECT_EQ(stream.Position(), stream.Size());
    ASSERT_NE(reader.DecodeBitmap(), nullptr) << reader.Diagnostic();
    EXPECT_EQ(reader.Width(), 9u);
}

TEST(JpegReader, TakeBitmapHandsTheDecodedPictureOver)
{
    TJpegReader reader;
    TRasterBitmap* decoded = Decode(reader, MakeJpeg({6, 4}));
    ASSERT_NE(decoded, nullptr);
    // TakeBitmap hands ownership of the decoded bitmap to the caller.
    std::unique_ptr<TRasterBitmap> taken = reader.TakeBitmap();
    EXPECT_EQ(taken.get(), decoded);
    // Once the bitmap is taken, the load counts as decoded, so no second decode happens and
    // nothing is returned.
    EXPECT_EQ(reader.DecodeBitmap(), nullptr) << "the load was decoded once already";
}

// ---- Failures -------------------------------------------------------------

Bytes Patched(Bytes bytes, std::size_t at, std::initializer_list<std::uint8_t> values)
{
    // The bytes are taken by value and overwritten in order from `at`. EXPECT_NE records a failed
    // marker search, and at() throws if the patch runs past the end.
    EXPECT_NE(at, npos);
    for (std::uint8_t value : values)
        bytes.at(at++) = value;
    return bytes;
}

// The bytes from the start up to `end`, followed by `tail`.
Bytes Cut(const Bytes& bytes, std::size_t end, const Bytes& tail = {})
{
    // EXPECT_NE records a failed marker search by the caller.
    EXPECT_NE(end, npos);
    Bytes cut(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(end));
    cut.insert(cut.end(), tail.begin(), tail.end());
    return cut;
}

// A frame header's fields from its marker: length (2), precision (1), height (2), width (2).
constexpr std::size_t kPrecision = 4;
// Offsets from the frame marker's 0xFF byte: the marker takes 2 bytes and the length 2, so
// precision is at 4, height at 5–6 and width at 7–8, big-endian. The SOF type byte is at frame +
// 1.
constexpr std::size_t kHeight = 5;
constexpr std::size_t kWidth = 7;

TEST(JpegReader, HeadersTheLibraryRefusesLeaveTheReaderEmpty)
{
    const Bytes good = MakeJpeg({16, 16});
    const std::size_t frame = testsupport::FindFrame(good);
    struct Case {
        const char* why;
        Bytes bytes;
        const char* diagnostic;
    };
    // Each case breaks one thing in an otherwise good file. Its diagnostic is matched as a
    // substring of the reader's message.
    const std::vector<Case> cases = {
        {"no bytes", {}, "No data"},
        {"another format", {'B', 'M', 0x3A, 0, 0, 0, 0, 0, 0, 0, 0x36, 0, 0, 0}, "Not a JPEG file"},
        {"a start-of-image marker only", {0xFF, 0xD8}, "contains no image"},
        {"tables without an image", Cut(good, frame, {0xFF, 0xD9}), "contains no image"},
        {"data ending before the first scan", Cut(good, testsupport::FindMarker(good, 0xDA)), "missing SOS marker"},
        {"12-bit samples", Patched(good, frame + kPrecision, {12}), "Unsupported JPEG data precision 12"},
        {"a lossless frame", Patched(good, frame + 1, {0xC3}), "Unsupported JPEG process: SOF type 0xc3"},
        {"a height of 0", Patched(good, frame + kHeight, {0, 0}), "Empty JPEG image"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        TJpegReader reader;
        EXPECT_EQ(Decode(reader, c.bytes), nullptr);
        // A refused header leaves no size: unlike a colour-space failure, Width and Height are 0.
        EXPECT_TRUE(reader.IsEmpty());
        EXPECT_EQ(reader.Width(), 0u);
        EXPECT_EQ(reader.Height(), 0u);
        EXPECT_NE(reader.Diagnostic().find(c.diagnostic), std::string::npos) << reader.Diagnostic();
    }
}

TEST(JpegReader, PicturesInNoKnownColourSpaceYieldNoBitmap)
{
    // Two components: libjpeg guesses a colour space for one, three and four only.
    TJpegReader reader;
    // The Raw kind with 2 components gives a valid header in no colour space libjpeg guesses.
    EXPECT_EQ(Decode(reader, MakeJpeg({8, 8, JpegKind::Raw, false, true, 2})), nullptr);
    // Here the size stays readable after the failure, because only decoding is refused.
    EXPECT_EQ(reader.Width(), 8u) << "the header itself is fine";
    EXPECT_EQ(reader.Diagnostic(), "Pictures of 2 components in no known colour space are not decoded");
}

TEST(JpegReader, HugeDeclaredSizesFailBeforeAnythingIsAllocated)
{
    // 2^27 pixels is the limit: 16384 x 8192 would pass, 16384 x 8193 does not.
    const Bytes good = MakeJpeg({16, 16});
    const std::size_t frame = testsupport::FindFrame(good);
    struct Case {
        std::uint16_t width, height;
    };
    // 65500 × 65500 is about 4.3 · 10⁹ pixels. 16384 × 8193 is 134234112, just 16384 over the
    // 134217728 limit.
    for (const Case& c : {Case{65500, 65500}, Case{16384, 8193}}) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        // Height and width are written big-endian over the frame header's fields.
        Bytes bomb = Patched(good, frame + kHeight, {std::uint8_t(c.height >> 8), std::uint8_t(c.height)});
        bomb = Patched(bomb, frame + kWidth, {std::uint8_t(c.width >> 8), std::uint8_t(c.width)});
        TJpegReader reader;
        EXPECT_EQ(Decode(reader, bomb), nullptr);
        // The declared size is still reported, although decoding is refused.
        EXPECT_EQ(reader.Width(), c.width);
        EXPECT_EQ(reader.Height(), c.height);
        EXPECT_NE(reader.Diagnostic().find("is larger than the 134217728 pixels decoded"), std::string::npos)
            << reader.Diagnostic();
    }
}

// ---- Damaged data after a good header -------------------------------------

// Rows equal between two decodes of the same size, counted from the top.
int EqualRowsFromTop(const JpegDecode& a, const JpegDecode& b)
{
    // Bytes per row; both decodes are assumed to have the same width and components.
    const std::size_t row = static_cast<std::size_t>(a.width) * a.components;
    int rows = 0;
    while (rows < a.height &&
           std::equal(a.samples.begin() + rows * row, a.samples.begin() + (rows + 1) * row, b.samples.begin() + rows * row))
        ++rows;
    return rows;
}

TEST(JpegReader, DataCutShortGivesTheFullSizeWithTheRowsLibjpegMakesOfIt)
{
    struct Case {
        const char* name;
        JpegShape recipe;
    };
    const std::vector<Case> cases = {
        {"baseline", {64, 64, JpegKind::Ycc}},
        {"grayscale", {64, 64, JpegKind::Gray}},
        {"progressive", {64, 64, JpegKind::Ycc, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes whole = MakeJpeg(c.recipe);
        const std::size_t scan = testsupport::FindMarker(whole, 0xDA);
        // The cut keeps the headers and 60% of the data from the first scan marker to the end, so
        // part of the picture's coded data is lost.
        const Bytes cut = Cut(whole, scan + (whole.size() - scan) * 6 / 10);
        // libjpeg's own decode of the cut file is the reference, including whatever it puts in the
        // rows whose data is missing.
        const JpegDecode reference = DecodeWithLibjpeg(cut, ReferenceOutput(c.recipe.kind));
        ASSERT_TRUE(reference.complete) << reference.message;

        TJpegReader reader;
        TRasterBitmap* bitmap = Decode(reader, cut);
        ASSERT_NE(bitmap, nullptr) << reader.Diagnostic();
        EXPECT_EQ(reader.Diagnostic(), "") << "an early end is no error";
        ExpectPixels(*bitmap, reference);

        // The cut really cost picture: it is not the whole file's picture, and
        // a sequential one keeps its top rows exactly.
        const JpegDecode complete = DecodeWithLibjpeg(whole, ReferenceOutput(c.recipe.kind));
        const int equalRows = EqualRowsFromTop(reference, complete);
        // Fewer equal rows than the height proves the cut lost picture.
        EXPECT_LT(equalRows, c.recipe.height);
        if (!c.recipe.progressive) {
            // Only a sequential picture must keep whole top rows. A progressive one's early scans
            // cover every row coarsely, so its top rows can differ too.
            EXPECT_GE(equalRows, 16);
        }
    }
}

TEST(JpegReader, AFatalErrorAfterTheRowsKeepsThem)
{
    // A second frame header between the scan and the end of the picture: the
    // library reads it only when it finishes, after every row.
    const Bytes good = MakeJpeg({24, 20});
    const std::size_t frame = testsupport::FindFrame(good);
    // The end of the frame header is its marker (2 bytes) plus its length field's value.
    const std::size_t frameEnd = frame + 2 + (good[frame + 2] << 8 | good[frame + 3]);
    // The trailing end-of-image marker is dropped, a copy of the frame header is appended, and a
    // new end-of-image follows.
    Bytes twoFrames = Cut(good, good.size() - 2);
    twoFrames.insert(twoFrames.end(), good.begin() + static_cast<std::ptrdiff_t>(frame),
                     good.begin() + static_cast<std::ptrdiff_t>(frameEnd));
    twoFrames.insert(twoFrames.end(), {0xFF, 0xD9});

    TJpegReader reader;
    TRasterBitmap* bitmap = Decode(reader, twoFrames);
    ASSERT_NE(bitmap, nullptr);
    EXPECT_NE(reader.Diagnostic().find("two SOF markers"), std::string::npos) << reader.Diagnostic();
    // Every row was decoded before the error, so the pixels equal the good file's decode.
    ExpectPixels(*bitmap, DecodeWithLibjpeg(good, JpegOutput::Rgb));
}

TEST(JpegReader, AFatalErrorBeforeTheFirstRowLeavesAFullSizeZeroBitmap)
{
    // A progressive picture whose second scan asks for coefficients 5 to 2:
    // the library stops while it reads the scans, before any row comes out.
    const Bytes good = MakeJpeg({24, 20, JpegKind::Ycc, true});
    // Index 1 finds the second scan marker.
    const std::size_t scan = testsupport::FindMarker(good, 0xDA, 1);
    ASSERT_NE(scan, npos);
    // A scan header has its marker (2 bytes), length (2), a component count at +4, then 2 bytes
    // per component. The spectral start and end follow; they are set to 5 and 2, so the start lies
    // after the end.
    const std::size_t spectral = scan + 5 + 2 * good[scan + 4]; // past length, count and selectors
    const Bytes bad = Patched(good, spectral, {5, 2});

    TJpegReader reader;
    TRasterBitmap* bitmap = Decode(reader, bad);
    ASSERT_NE(bitmap, nullptr);
    EXPECT_NE(reader.Diagnostic().find("Invalid progressive parameters"), std::string::npos) << reader.Diagnostic();
    EXPECT_EQ(bitmap->Width(), 24);
    EXPECT_EQ(bitmap->Height(), 20);
    EXPECT_EQ(bitmap->GetPixelFormat(), picture::rf24Bit);
    const std::uint8_t* bits = bitmap->Bits();
    // Every byte, padding included, is zero: the bitmap is allocated at full size but never
    // written.
    EXPECT_EQ(std::count(bits, bits + bitmap->BitsSize(), 0), bitmap->BitsSize());
}

// ---- Files and the picture loader -----------------------------------------

class JpegFiles : public ::testing::Test {
protected:
    // Writes the bytes under `name` in the temporary folder and returns the file's path.
    std::string Write(const std::string& name, const Bytes& bytes) { return folder.WriteFile(name, bytes); }

    qvtest::TempFolder folder{"qv-jpeg-"};
};

TEST_F(JpegFiles, LoadFromFileTellsWhetherAPictureSizeWasRead)
{
    ASSERT_FALSE(folder.path().empty());
    TJpegReader reader;
    EXPECT_TRUE(reader.LoadFromFile(Write("good.jpg", MakeJpeg({7, 3}))));
    EXPECT_EQ(reader.Width(), 7u);

    // LoadFromFile returns true only when a picture size was read; a missing file empties the
    // reader.
    EXPECT_FALSE(reader.LoadFromFile(folder / "missing.jpg"));
    EXPECT_TRUE(reader.IsEmpty());
    EXPECT_NE(reader.Diagnostic().find("Cannot open"), std::string::npos) << reader.Diagnostic();

    // An empty file also fails, with a diagnostic of its own, and nothing can be decoded.
    EXPECT_FALSE(reader.LoadFromFile(Write("empty.jpg", {})));
    EXPECT_EQ(reader.DecodeBitmap(), nullptr);
    EXPECT_EQ(reader.Diagnostic(), "Empty file");
}

TEST_F(JpegFiles, TheLoaderSendsWhatTheReaderYields)
{
    ASSERT_FALSE(folder.path().empty());
    const Bytes good = MakeJpeg({32, 24});
    const std::size_t scan = testsupport::FindMarker(good, 0xDA);
    const Bytes progressive = MakeJpeg({24, 20, JpegKind::Ycc, true});
    const std::size_t secondScan = testsupport::FindMarker(progressive, 0xDA, 1);
    // The same bad spectral selection as the fatal-error test: full size, zero pixels and a
    // diagnostic.
    const Bytes badProgression = Patched(progressive, secondScan + 5 + 2 * progressive[secondScan + 4], {5, 2});
    struct Case {
        const char* name;
        Bytes bytes;
        // Nonzero width and height are the bitmap's expected size.
        int width; // 0: the value sent refers to no bitmap
        int height;
        const char* diagnostic;
    };
    const std::vector<Case> cases = {
        {"good.jpg", good, 32, 24, ""},
        {"upper.JPEG", good, 32, 24, ""},
        {"gray.jpeg", MakeJpeg({5, 5, JpegKind::Gray}), 5, 5, ""},
        {"cut.jpg", Cut(good, scan + (good.size() - scan) / 2), 32, 24, ""},
        {"broken-after-header.jpg", badProgression, 24, 20, "Invalid progressive parameters"},
        {"empty.jpg", {}, 0, 0, "Empty file"},
        {"not-a-picture.jpg", {'G', 'I', 'F', '8', '9', 'a'}, 0, 0, "Not a JPEG file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const picture::TPictureLoad load = picture::LoadPicture(Write(c.name, c.bytes));
        EXPECT_TRUE(load.Sent) << "a .jpg or .jpeg file always sends a value";
        // find("") returns 0, so cases expecting no diagnostic pass here; the next check then
        // requires it to be exactly empty.
        EXPECT_NE(load.Diagnostic.find(c.diagnostic), std::string::npos) << load.Diagnostic;
        if (*c.diagnostic == '\0') {
            EXPECT_EQ(load.Diagnostic, "");
        }
        if (c.width == 0) {
            EXPECT_EQ(load.Bitmap, nullptr);
            continue;
        }
        ASSERT_NE(load.Bitmap, nullptr);
        EXPECT_EQ(load.Bitmap->Width(), c.width);
        EXPECT_EQ(load.Bitmap->Height(), c.height);
    }
}

} // namespace

// A scan can be repeated in a few bytes, and each repetition visits every
// block of the picture: past 500 scans the decode stops with a reason.
TEST(JpegReader, StopsAfter500ScansOfAProgressivePicture)
{
    const Bytes progressive = MakeJpeg(JpegShape{.width = 24, .height = 16, .progressive = true});
    // Finds the next FF DA byte pair at or after `from`. Its entropy data cannot hold FF DA,
    // because a coded FF is followed by 00 and the reader's markers are distinct.
    const auto sos = [&](std::size_t from) {
        for (std::size_t i = from; i + 1 < progressive.size(); ++i)
            if (progressive[i] == 0xFF && progressive[i + 1] == 0xDA)
                return i;
        return npos;
    };
    const std::size_t first = sos(0);
    // The bytes from `first` to `second` are the first scan's header and data, which is the piece
    // repeated below.
    const std::size_t second = sos(first + 2);
    ASSERT_NE(second, npos);

    struct Case {
        int extraScans;
        bool decodes;
    };
    for (const Case& c : {Case{400, true}, Case{600, false}}) {
        // The file up to the second scan, the first scan repeated extraScans times, then the rest
        // of the file. This raises the scan count without changing the headers.
        Bytes bytes(progressive.begin(), progressive.begin() + static_cast<std::ptrdiff_t>(second));
        for (int i = 0; i < c.extraScans; ++i)
            bytes.insert(bytes.end(), progressive.begin() + static_cast<std::ptrdiff_t>(first),
                         progressive.begin() + static_cast<std::ptrdiff_t>(second));
        bytes.insert(bytes.end(), progressive.begin() + static_cast<std::ptrdiff_t>(second), progressive.end());

        TJpegReader reader;
        Decode(reader, bytes);
        // 400 extra scans must still decode with no diagnostic; 600 must stop, with the scan limit
        // in the message.
        if (c.decodes)
            EXPECT_EQ(reader.Diagnostic(), "") << c.extraScans;
        else
            EXPECT_NE(reader.Diagnostic().find("more than 500 scans"), std::string::npos)
                << c.extraScans << ": " << reader.Diagnostic();
    }
}
