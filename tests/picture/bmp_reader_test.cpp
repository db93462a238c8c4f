/*
 * Tests of TRasterBitmap's BMP reading on byte images built by the MakeBmp fixture from a BmpShape
 * recipe. Each picture is placed in a memory stream behind filler bytes and loaded with
 * LoadFromStream. The test then compares the header block, all 256 colour slots and the raw pixel
 * block with what the recipe implies. A load that succeeds must leave the stream just after the
 * picture. A load that fails must clear the bitmap, put the stream back where it started and leave
 * a fixed diagnostic text.
 */
#include "picture/raster_bitmap.h"
#include "platform/stream.h"
#include "tests/support/bmp_fixtures.h"
#include "tests/support/resident_memory.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace {

using picture::TRasterBitmap;
using platform::RGBQUAD;
using platform::TMemoryStream;
using testsupport::BmpShape;
using testsupport::Bytes;
using testsupport::MakeBmp;
using testsupport::PatternBytes;

// A non-zero start makes a reader that measures bfOffBits or other offsets from stream offset 0,
// instead of from where the picture begins, land on the wrong bytes and fail these checks.
constexpr std::int64_t kLead = 5; // bytes before the picture, so that p0 is not 0

// A stream holding `kLead` filler bytes, the picture and `trail` more bytes,
// positioned at the picture.
std::unique_ptr<TMemoryStream> StreamWith(const Bytes& picture, std::size_t trail = 0)
{
    // The whole buffer starts as 0xDD, so the trailing bytes keep that value.
    Bytes bytes(kLead + picture.size() + trail, 0xDD);
    // The lead bytes get a different filler, so bytes read from before or after the picture never
    // match the zero slots or the pattern pixels the checks expect.
    std::fill_n(bytes.begin(), kLead, 0xEE);
    std::copy(picture.begin(), picture.end(), bytes.begin() + kLead);
    auto stream = std::make_unique<TMemoryStream>(std::move(bytes));
    stream->SetPosition(kLead);
    return stream;
}

// Loads a picture that must load: asserts success and that the stream stands
// right after the picture's bytes (the files here end with their pixels).
std::unique_ptr<TRasterBitmap> LoadWhole(const Bytes& picture)
{
    auto bitmap = std::make_unique<TRasterBitmap>();
    // Three trailing bytes make a reader that reads past the picture's end show up in the position
    // check below.
    const auto stream = StreamWith(picture, 3);
    bitmap->LoadFromStream(*stream);
    EXPECT_FALSE(bitmap->IsEmpty()) << bitmap->Diagnostic();
    EXPECT_EQ(bitmap->Diagnostic(), "");
    // The stream must stand exactly at the picture's last byte: no bytes left unread, none
    // consumed beyond.
    EXPECT_EQ(stream->Position(), kLead + static_cast<std::int64_t>(picture.size()));
    return bitmap;
}

Bytes PixelsOf(const TRasterBitmap& bitmap)
{
    // A failed load has no pixel block; returning an empty vector lets comparisons run without
    // touching a null pointer.
    if (bitmap.Bits() == nullptr) {
        return {};
    }
    return Bytes(bitmap.Bits(), bitmap.Bits() + bitmap.BitsSize());
}

// Takes the whole 256-slot block, not just the file's entries, so stray bytes written into slots
// the file does not fill also show up; the bitmap must have a header.
std::vector<RGBQUAD> SlotsOf(const TRasterBitmap& bitmap)
{
    const RGBQUAD* slots = bitmap.Header()->bmiColors;
    return std::vector<RGBQUAD>(slots, slots + 256);
}

// The 256 slots a header block should hold: `first`, then zeros.
std::vector<RGBQUAD> Slots(std::vector<RGBQUAD> first)
{
    // Pads with zero slots up to 256; a longer list would be cut to 256.
    first.resize(256, RGBQUAD{0, 0, 0, 0});
    return first;
}

std::vector<RGBQUAD> MaskSlots(std::uint32_t red, std::uint32_t green, std::uint32_t blue)
{
    // The reader keeps the 16 and 32-bit channel masks in the first three colour slots, so each
    // mask's four bytes fill one slot as the host stores them.
    std::vector<RGBQUAD> slots(3);
    std::memcpy(&slots[0], &red, 4);
    std::memcpy(&slots[1], &green, 4);
    std::memcpy(&slots[2], &blue, 4);
    return Slots(slots);
}

// ---- what loads --------------------------------------------------------------

TEST(BmpReaderTest, InfoAndCoreHeadersOfTheSamePictureLoadAlike)
{
    struct Case {
        std::uint16_t bitCount;
        picture::TRasterFormat format;
    };
    // Only the counts a core header can carry with a colour table or plain rows are compared; 16
    // and 32 bits are left to the mask test.
    for (const Case c : {Case{1, picture::rf1Bit}, Case{4, picture::rf4Bit}, Case{8, picture::rf8Bit},
                         Case{24, picture::rf24Bit}}) {
        SCOPED_TRACE(testing::Message() << c.bitCount << " bits");
        BmpShape recipe;
        recipe.bitCount = c.bitCount;
        recipe.width = 7;
        recipe.height = 3;
        // Indexed pictures get a full table of 2^bitCount distinct colours, e.g. 16 entries at 4
        // bits.
        if (c.bitCount <= 8) {
            recipe.colours = testsupport::DistinctColours(1 << c.bitCount);
        }
        // The core copy differs only in its header size, so any difference in the loads comes from
        // the header kind.
        BmpShape coreSpec = recipe;
        coreSpec.headerSize = 12;

        const auto info = LoadWhole(MakeBmp(recipe));
        const auto core = LoadWhole(MakeBmp(coreSpec));
        ASSERT_FALSE(info->IsEmpty());
        ASSERT_FALSE(core->IsEmpty());
        for (const TRasterBitmap* bitmap : {info.get(), core.get()}) {
            EXPECT_EQ(bitmap->Width(), 7);
            EXPECT_EQ(bitmap->Height(), 3);
            EXPECT_EQ(bitmap->Kind(), picture::bkIndependent);
            EXPECT_EQ(bitmap->TargetFormat(), c.format);
            EXPECT_EQ(bitmap->GetPixelFormat(), c.format);
            EXPECT_EQ(bitmap->BitsSize(), static_cast<std::int32_t>(testsupport::PixelBlockSize(recipe)));
            EXPECT_EQ(PixelsOf(*bitmap), PatternBytes(testsupport::PixelBlockSize(recipe)));
            // Both loads must give the same slots, so the core file's 3-byte entries end up as
            // 4-byte slots just like the info file's.
            EXPECT_EQ(SlotsOf(*bitmap), Slots(recipe.colours));
            const platform::BITMAPINFOHEADER& header = bitmap->Header()->bmiHeader;
            // A core header is kept as a 40-byte info header, with its 16-bit width, height,
            // planes and bit count widened.
            EXPECT_EQ(header.biSize, 40u);
            EXPECT_EQ(header.biWidth, 7);
            EXPECT_EQ(header.biHeight, 3);
            EXPECT_EQ(header.biPlanes, 1);
            EXPECT_EQ(header.biBitCount, c.bitCount);
        }
        // The info recipe's resolution of 2835 (see the RLE test) would appear here if the reader
        // filled fields a core header lacks.
        EXPECT_EQ(core->Header()->bmiHeader.biXPelsPerMeter, 0) << "fields a core header lacks stay zero";
    }
}

TEST(BmpReaderTest, InfoHeaderIsKeptAsStoredAndPixelsAreNotDecoded)
{
    BmpShape recipe;
    recipe.bitCount = 8;
    recipe.compression = platform::BI_RLE8;
    recipe.clrUsed = 77;
    recipe.width = 5;
    recipe.height = 2;
    recipe.colours = testsupport::DistinctColours(256);
    // The header fields are kept as the file gives them even though run-length data and a
    // colours-used count of 77 are not interpreted.
    const auto bitmap = LoadWhole(MakeBmp(recipe));
    ASSERT_FALSE(bitmap->IsEmpty());
    const platform::BITMAPINFOHEADER& header = bitmap->Header()->bmiHeader;
    EXPECT_EQ(header.biCompression, platform::BI_RLE8);
    EXPECT_EQ(header.biClrUsed, 77u);
    EXPECT_EQ(header.biXPelsPerMeter, 2835);
    // The rows are copied raw: 5 pixels at 8 bits make (5*8+31)/32*4 = 8 bytes a row, times 2 rows
    // = 16 bytes.
    EXPECT_EQ(PixelsOf(*bitmap), PatternBytes(16));
}

// A picture that must load with these colour slots and all its pixels.
struct SlotCase {
    const char* name;
    BmpShape recipe;
    std::vector<RGBQUAD> slots;
};

void ExpectSlotsAndPixels(std::span<const SlotCase> cases)
{
    // Each case goes through LoadWhole, so the stream-position check applies to every case as
    // well; the trace names the case that fails.
    for (const SlotCase& c : cases) {
        SCOPED_TRACE(c.name);
        const auto bitmap = LoadWhole(MakeBmp(c.recipe));
        ASSERT_FALSE(bitmap->IsEmpty());
        EXPECT_EQ(SlotsOf(*bitmap), c.slots);
        EXPECT_EQ(PixelsOf(*bitmap), PatternBytes(testsupport::PixelBlockSize(c.recipe)));
    }
}

// The colour table takes the room the file leaves between header and pixels.
TEST(BmpReaderTest, ColourTableLengthFollowsTheFileLayout)
{
    const auto colours16 = testsupport::DistinctColours(16);
    const auto colours256 = testsupport::DistinctColours(256);

    // An 8-bit file that writes only 16 entries: bfOffBits leaves room for 16, so slots 16 to 255
    // must stay zero.
    BmpShape sixteenOf256;
    sixteenOf256.bitCount = 8;
    sixteenOf256.colours = colours16;

    BmpShape offsetIs14 = sixteenOf256; // no gap given: the full table is read
    offsetIs14.colours = colours256;
    offsetIs14.offBits = 14;

    BmpShape bare = offsetIs14;
    bare.fileHeader = false;

    // 16 entries plus 2 bytes of gap: the two bytes fill the first two bytes of slot 16.
    BmpShape longerGap; // the bytes of a longer gap land in the slots that follow
    longerGap.bitCount = 4;
    longerGap.colours = colours16;
    longerGap.gapBytes = {0xAB, 0xCD};

    BmpShape twoColours;
    twoColours.bitCount = 1;
    twoColours.colours = testsupport::DistinctColours(2);

    // Slot 16 gets the gap bytes 0xAB and 0xCD; its last two bytes stay zero.
    auto withExtra = colours16;
    withExtra.push_back(RGBQUAD{0xAB, 0xCD, 0, 0});
    const SlotCase cases[] = {
        {"8 bits, room for 16 entries", sixteenOf256, Slots(colours16)},
        {"bfOffBits 14", offsetIs14, colours256},
        {"no file header", bare, colours256},
        {"gap longer than the table", longerGap, Slots(withExtra)},
        {"1 bit", twoColours, Slots(twoColours.colours)},
    };
    ExpectSlotsAndPixels(cases);
}

TEST(BmpReaderTest, MasksOf16And32BitPictures)
{
    struct Case {
        const char* name;
        BmpShape recipe;
        std::vector<RGBQUAD> slots;
        picture::TRasterFormat format;
    };
    const std::vector<std::uint32_t> masks565 = {0xF800, 0x07E0, 0x001F};
    const std::vector<std::uint32_t> masks555 = {0x7C00, 0x03E0, 0x001F};
    const std::vector<std::uint32_t> masks888 = {0xFF0000, 0x00FF00, 0x0000FF};

    BmpShape bitfields32;
    bitfields32.bitCount = 32;
    bitfields32.compression = platform::BI_BITFIELDS;
    bitfields32.masks = masks888;
    // 14 + 40 + 12 = 66 leaves room for exactly three 4-byte masks.
    bitfields32.offBits = 66;

    // BI_RGB at 32 bits has no masks, so every slot stays zero.
    BmpShape plain32;
    plain32.bitCount = 32;

    BmpShape bitfields16;
    bitfields16.bitCount = 16;
    bitfields16.compression = platform::BI_BITFIELDS;
    bitfields16.masks = masks565;

    BmpShape rgb16NoGap; // bfOffBits 54: the 12 bytes after the header are pixels
    rgb16NoGap.bitCount = 16;

    // A BI_RGB 16-bit file whose gap holds masks: the reader still copies those 12 bytes into the
    // first three slots.
    BmpShape rgb16Masks = rgb16NoGap;
    rgb16Masks.masks = masks555;

    BmpShape rgb16Bare = rgb16Masks; // no file header: the masks are always read
    rgb16Bare.fileHeader = false;

    BmpShape bitfields16ShortGap = bitfields16; // the masks are read even when the gap is smaller
    bitfields16ShortGap.masks = {};
    bitfields16ShortGap.gapBytes = {1, 2, 3, 4};
    // Traced: 12 mask bytes are read from the gap start, 01 02 03 04, 00 F8 00 00 and E0 07 00 00.
    // The 4-byte gap is then skipped from pixel byte 8, so the single 4-byte row (16 bits, padded
    // to 4) is 11 22 00 00.
    bitfields16ShortGap.pixels = Bytes{0x00, 0xF8, 0, 0, 0xE0, 0x07, 0, 0, 0x1F, 0, 0, 0, 0x11, 0x22, 0, 0};
    bitfields16ShortGap.height = 1;
    bitfields16ShortGap.width = 1;
    // bfSize 0 makes the pixels come from where the reader stands, with no falling back to the end
    // of the file.
    bitfields16ShortGap.fileSize = 0;

    const Case cases[] = {
        {"32 bits, bit fields, bfOffBits 66", bitfields32, MaskSlots(0xFF0000, 0x00FF00, 0x0000FF), picture::rf32Bit},
        {"32 bits, no masks", plain32, Slots({}), picture::rf32Bit},
        {"16 bits, bit fields", bitfields16, MaskSlots(0xF800, 0x07E0, 0x001F), picture::rf16Bit565},
        {"16 bits, gap 0", rgb16NoGap, Slots({}), picture::rf16Bit555},
        {"16 bits, masks in the gap", rgb16Masks, MaskSlots(0x7C00, 0x03E0, 0x001F), picture::rf16Bit555},
        {"16 bits, no file header", rgb16Bare, MaskSlots(0x7C00, 0x03E0, 0x001F), picture::rf16Bit555},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto bitmap = LoadWhole(MakeBmp(c.recipe));
        ASSERT_FALSE(bitmap->IsEmpty());
        EXPECT_EQ(SlotsOf(*bitmap), c.slots);
        EXPECT_EQ(bitmap->GetPixelFormat(), c.format);
        // The target format depends on the bit count alone, so 565 pixels still have a 555 target.
        EXPECT_EQ(bitmap->TargetFormat(), c.format == picture::rf16Bit565 ? picture::rf16Bit555 : c.format);
        EXPECT_EQ(PixelsOf(*bitmap), PatternBytes(testsupport::PixelBlockSize(c.recipe)));
    }

    // Gap of 4 bytes, 12 bytes of masks: the masks are read, and the 4 gap
    // bytes are then skipped over the start of what follows.
    const auto stream = StreamWith(MakeBmp(bitfields16ShortGap));
    TRasterBitmap bitmap;
    bitmap.LoadFromStream(*stream);
    ASSERT_FALSE(bitmap.IsEmpty()) << bitmap.Diagnostic();
    // The first mask holds the gap bytes, the next two hold what the recipe wrote as pixels.
    auto expected = MaskSlots(0x04030201, 0x0000F800, 0x000007E0);
    EXPECT_EQ(SlotsOf(bitmap), expected);
    EXPECT_EQ(PixelsOf(bitmap), (Bytes{0x11, 0x22, 0, 0}));
}

TEST(BmpReaderTest, RowOrderFollowsTheSignOfTheHeight)
{
    // Red encodes the position, 10*x + y, so each pixel's red byte tells which row and column it
    // came from.
    const auto colour = [](int x, int y) { return platform::RGB(static_cast<std::uint8_t>(10 * x + y), 7, 9); };
    for (const std::int32_t height : {-2, 2}) {
        SCOPED_TRACE(testing::Message() << "biHeight " << height);
        const auto bitmap = LoadWhole(testsupport::bmp24(3, height, colour));
        ASSERT_FALSE(bitmap->IsEmpty());
        EXPECT_EQ(bitmap->Height(), 2);
        EXPECT_EQ(bitmap->Header()->bmiHeader.biHeight, height);
        // 3 pixels of 3 bytes make 9 bytes, padded to 12.
        EXPECT_EQ(bitmap->ScanLineSize(), 12);
        EXPECT_EQ(bitmap->ScanLine(0), bitmap->Bits() + (height < 0 ? 0 : 12));
        for (int y = 0; y < 2; ++y) {
            for (int x = 0; x < 3; ++x) {
                // Pixels are stored blue, green, red, so red is the third byte of each pixel.
                EXPECT_EQ(bitmap->ScanLine(y)[3 * x + 2], 10 * x + y) << "red of " << x << "," << y;
            }
        }
    }
}

TEST(BmpReaderTest, BareInfoHeaderLoadsFromTheStreamPosition)
{
    BmpShape recipe;
    recipe.bitCount = 8;
    recipe.width = 6;
    recipe.height = 4;
    recipe.colours = testsupport::DistinctColours(256);
    const auto withFileHeader = LoadWhole(MakeBmp(recipe));
    recipe.fileHeader = false;
    const auto bare = LoadWhole(MakeBmp(recipe));
    ASSERT_FALSE(bare->IsEmpty());
    ASSERT_FALSE(withFileHeader->IsEmpty());
    // The whole header block, slots included, must match, so a missing file header changes nothing
    // the reader keeps.
    EXPECT_EQ(std::memcmp(bare->Header(), withFileHeader->Header(), sizeof(platform::BITMAPINFO)), 0);
    EXPECT_EQ(PixelsOf(*bare), PixelsOf(*withFileHeader));
}

// ---- pixel data cut short ----------------------------------------------------

TEST(BmpReaderTest, PixelDataCutShortLoadsOnlyWhenTheFileSizeIsGiven)
{
    BmpShape longFile; // 54 header bytes + 48 pixel bytes, cut by 10: the stream holds more than 48
    longFile.width = 4;
    longFile.height = 4;
    // 92 bytes with pixels at 54 leave 38 of 48 pixel bytes. As bfSize is given and the file holds
    // more than 48 bytes, the reader takes the file's last 48 bytes, 44 to 91, backing 10 bytes
    // into the header.
    longFile.truncateAt = 92;
    const Bytes longBytes = MakeBmp(longFile);
    {
        SCOPED_TRACE("long enough: the last BitsSize bytes");
        const auto stream = StreamWith(longBytes);
        TRasterBitmap bitmap;
        bitmap.LoadFromStream(*stream);
        ASSERT_FALSE(bitmap.IsEmpty()) << bitmap.Diagnostic();
        EXPECT_EQ(PixelsOf(bitmap), Bytes(longBytes.end() - 48, longBytes.end()));
        EXPECT_EQ(stream->Position(), stream->Size());
    }

    BmpShape shortFile; // 1200 pixel bytes, 100 present
    shortFile.width = 20;
    shortFile.height = 20;
    // Each row is (20*24+31)/32*4 = 60 bytes, 1200 in all. Only 100 follow the header, too few to
    // back up over, so they are kept and bytes 100 to 1199 stay zero.
    shortFile.truncateAt = 54 + 100;
    {
        SCOPED_TRACE("too short: the rest stays zero");
        const auto stream = StreamWith(MakeBmp(shortFile));
        TRasterBitmap bitmap;
        bitmap.LoadFromStream(*stream);
        ASSERT_FALSE(bitmap.IsEmpty()) << bitmap.Diagnostic();
        Bytes expected = PatternBytes(100);
        expected.resize(1200, 0);
        EXPECT_EQ(PixelsOf(bitmap), expected);
        // Either way the whole stream is consumed.
        EXPECT_EQ(stream->Position(), stream->Size());
    }
}

// ---- failures ----------------------------------------------------------------

struct FailureCase {
    const char* name;
    Bytes bytes;
    const char* diagnostic;
};

// A 3 × 2 24-bit file with one change.
Bytes File(const std::function<void(BmpShape&)>& change)
{
    // The 3 × 2 shape keeps everything else at MakeBmp's defaults, so each case differs from a
    // loading file by its one change only.
    BmpShape recipe;
    recipe.width = 3;
    recipe.height = 2;
    change(recipe);
    return MakeBmp(recipe);
}

std::vector<FailureCase> FailureCases()
{
    constexpr std::int32_t kMinInt = std::numeric_limits<std::int32_t>::min();
    // Declared sizes too large to write get no pixel bytes, so the failure must come from the
    // header checks before any pixel read.
    const auto tooLong = [](BmpShape& s) { s.pixels = Bytes{}; };
    // Worked sizes: 0x7FFFFFFF pixels at 4 bytes give rows of 8589934588 bytes, and 0x10000 rows
    // of 0x40000 bytes give 2^34. Both exceed the 32-bit limit. 8 bits times 2 planes counts as 16
    // bits, where only compressions 0 and 3 are accepted.
    return {
        {"16 bits, compression 1", File([](BmpShape& s) { s.bitCount = 16; s.compression = 1; }),
         "Unsupported bitmap format"},
        {"8 bits times 2 planes, compression 2",
         File([](BmpShape& s) { s.bitCount = 8; s.planes = 2; s.compression = 2; }), "Unsupported bitmap format"},
        {"width 0", File([](BmpShape& s) { s.width = 0; }), "Bitmap width must be > 0"},
        {"negative width", File([](BmpShape& s) { s.width = -3; }), "Bitmap width must be > 0"},
        {"core header, width 0", File([](BmpShape& s) { s.headerSize = 12; s.width = 0; }),
         "Bitmap width must be > 0"},
        {"height 0", File([](BmpShape& s) { s.height = 0; }), "Bitmap height must be > 0"},
        {"height INT32_MIN", File([&](BmpShape& s) { s.height = kMinInt; tooLong(s); }),
         "Bitmap height must be > 0"},
        {"bit count 0", File([](BmpShape& s) { s.bitCount = 0; }), "No memory"},
        {"header size 108", File([](BmpShape& s) { s.headerSize = 108; }), "Unsupported bitmap header size 108"},
        {"header size 124", File([](BmpShape& s) { s.headerSize = 124; }), "Unsupported bitmap header size 124"},
        {"width 0x7FFFFFFF at 32 bits",
         File([&](BmpShape& s) { s.width = 0x7FFFFFFF; s.bitCount = 32; tooLong(s); }),
         "Bitmap size does not fit in 32 bits"},
        {"row size times height beyond 32 bits",
         File([&](BmpShape& s) { s.width = 0x10000; s.height = 0x10000; s.bitCount = 32; tooLong(s); }),
         "Bitmap size does not fit in 32 bits"},
        {"empty stream", Bytes{}, "File too short for the bitmap header"},
        {"inside the file header", File([](BmpShape& s) { s.truncateAt = 10; }),
         "File too short for the bitmap header"},
        {"inside the header size", File([](BmpShape& s) { s.truncateAt = 16; }),
         "File too short for the bitmap header"},
        {"inside the info header", File([](BmpShape& s) { s.truncateAt = 14 + 20; }),
         "File too short for the bitmap header"},
        {"inside the core header", File([](BmpShape& s) { s.headerSize = 12; s.truncateAt = 14 + 8; }),
         "File too short for the bitmap header"},
        {"inside the colour table, no file header",
         File([](BmpShape& s) { s.fileHeader = false; s.bitCount = 8; s.colours = testsupport::DistinctColours(20); }),
         "Colour table cut short"},
        {"inside 3-byte colour entries, no file header",
         File([](BmpShape& s) {
             // A 4-bit core table needs 16 × 3 = 48 bytes; 10 entries give 30 and nothing follows,
             // so the table is cut short.
             s.fileHeader = false; s.headerSize = 12; s.bitCount = 4; s.colours = testsupport::DistinctColours(10);
             s.pixels = Bytes{};
         }),
         "Colour table cut short"},
        {"pixels cut short, bfSize 0", File([](BmpShape& s) { s.fileSize = 0; s.truncateAt = 54 + 10; }),
         "Pixel data cut short"},
        {"pixels cut short, no file header", File([](BmpShape& s) { s.fileHeader = false; s.truncateAt = 40 + 10; }),
         "Pixel data cut short"},
        {"bfOffBits far beyond the end", File([](BmpShape& s) { s.offBits = 0xFFFFFFF0; }), "Colour table cut short"},
        {"8 bits, table surplus beyond the end",
         File([](BmpShape& s) { s.bitCount = 8; s.colours = testsupport::DistinctColours(256); s.offBits = 0x10000; }),
         "Colour table cut short"},
    };
}

// A header may declare a 2 GiB picture that a 58-byte file cuts short: it
// loads (the size is given), and the block is allocated zeroed, so that only
// the pages of the bytes present are touched.
TEST(BmpReaderTest, AShortFileDeclaringAHugePictureTouchesOnlyItsOwnBytes)
{
    BmpShape huge; // rows of 92680 bytes: 2147395600 bytes, just under the 32-bit limit
    huge.bitCount = 32;
    huge.width = 23170;
    huge.height = 23170;
    // The file is 54 header bytes plus 4 pixel bytes; a non-zero bfSize of 58 lets the short data
    // load.
    huge.pixels = Bytes{1, 2, 3, 4};
    huge.fileSize = 58;
    const Bytes bytes = MakeBmp(huge);
    ASSERT_EQ(bytes.size(), 58u);

    // Memory is sampled before building the stream, so only the growth from the load itself is
    // counted.
    const std::int64_t before = qvtest::ResidentBytes();
    const auto stream = StreamWith(bytes);
    TRasterBitmap bitmap;
    bitmap.LoadFromStream(*stream);
    const std::int64_t touched = qvtest::ResidentBytes() - before;
    ASSERT_FALSE(bitmap.IsEmpty()) << bitmap.Diagnostic();
    EXPECT_EQ(bitmap.BitsSize(), 2147395600);
    // Under 64 MiB against a declared 2 GiB block: untouched zero pages must not become resident.
    EXPECT_LT(touched, std::int64_t{64} << 20) << "bytes touched by reading a 58-byte file";
    EXPECT_EQ(Bytes(bitmap.Bits(), bitmap.Bits() + 4), (Bytes{1, 2, 3, 4}));
}

TEST(BmpReaderTest, FailureClearsTheBitmapAndPutsTheStreamBack)
{
    const Bytes good = MakeBmp(BmpShape{});
    for (const FailureCase& c : FailureCases()) {
        SCOPED_TRACE(c.name);
        TRasterBitmap bitmap;
        const auto first = StreamWith(good);
        // Each case first loads a good picture, so the failure must also drop what was loaded
        // before.
        bitmap.LoadFromStream(*first); // a failure must also drop a picture loaded before
        ASSERT_FALSE(bitmap.IsEmpty());

        const auto stream = StreamWith(c.bytes);
        bitmap.LoadFromStream(*stream);
        EXPECT_EQ(bitmap.Diagnostic(), c.diagnostic);
        EXPECT_TRUE(bitmap.IsEmpty());
        EXPECT_EQ(bitmap.Width(), 0);
        EXPECT_EQ(bitmap.Height(), 0);
        EXPECT_EQ(bitmap.Header(), nullptr);
        EXPECT_EQ(bitmap.Bits(), nullptr);
        // The failed load returns the stream to where the picture began.
        EXPECT_EQ(stream->Position(), kLead);

        // The good stream is rewound and loaded again, so a failure leaves the bitmap able to
        // load.
        first->SetPosition(kLead);
        bitmap.LoadFromStream(*first);
        EXPECT_FALSE(bitmap.IsEmpty());
        EXPECT_EQ(bitmap.Diagnostic(), "") << "a success forgets the last failure";
    }
}

// ---- hostile layouts that still load ----------------------------------------

TEST(BmpReaderTest, OddLayoutsLoadWithoutLeavingTheirBuffers)
{
    const auto colours256 = testsupport::DistinctColours(256);

    BmpShape negativeGap24; // bfOffBits inside the header: pixels follow the header
    negativeGap24.offBits = 20;

    BmpShape negativeGap8; // no colour table is read, no step backwards
    negativeGap8.bitCount = 8;
    negativeGap8.offBits = 0;

    BmpShape tableBeyondSlots; // 1124 bytes of 4-byte table: 1024 read, the rest skipped
    tableBeyondSlots.bitCount = 8;
    tableBeyondSlots.colours = colours256;
    tableBeyondSlots.gapBytes = PatternBytes(100, 9);

    BmpShape coreRemainder; // 17 bytes of 3-byte entries: 5 entries, 2 bytes skipped
    coreRemainder.headerSize = 12;
    coreRemainder.bitCount = 8;
    coreRemainder.colours = testsupport::DistinctColours(5);
    coreRemainder.gapBytes = {0x55, 0x66};

    BmpShape coreBeyondSlots; // 256 entries + 133 bytes: 256 entries read, the rest skipped
    coreBeyondSlots.headerSize = 12;
    coreBeyondSlots.bitCount = 8;
    coreBeyondSlots.colours = colours256;
    coreBeyondSlots.gapBytes = PatternBytes(133, 4);

    // Only the 256 slots are filled; the skipped surplus and the remainder bytes go nowhere in the
    // header block.
    const SlotCase cases[] = {
        {"negative gap, 24 bits", negativeGap24, Slots({})},
        {"negative gap, 8 bits", negativeGap8, Slots({})},
        {"4-byte table beyond 256 slots", tableBeyondSlots, colours256},
        {"3-byte table not a multiple of 3", coreRemainder, Slots(coreRemainder.colours)},
        {"3-byte table beyond 256 slots", coreBeyondSlots, colours256},
    };
    // The pixel checks show that the skipped bytes were stepped over exactly, so the rows start
    // where they should.
    ExpectSlotsAndPixels(cases);
}

// ---- files -------------------------------------------------------------------

TEST(BmpReaderTest, LoadFromFileReadsTheFileAndFailsOnAMissingOne)
{
    const qvtest::TempFolder dir("qv-bmp-");
    const Bytes bytes = testsupport::bmp24(2, 2, [](int x, int y) { return platform::RGB(1, 2, 3 + x + y); });

    TRasterBitmap bitmap;
    // WriteFile gives the written file's path.
    bitmap.LoadFromFile(dir.WriteFile("p.bmp", bytes));
    EXPECT_EQ(bitmap.Width(), 2);
    EXPECT_EQ(bitmap.Height(), 2);
    // A 24-bit file has no colour table, so its pixels start right after the 14 + 40 header bytes.
    EXPECT_EQ(PixelsOf(bitmap), Bytes(bytes.begin() + 54, bytes.end()));

    bitmap.LoadFromFile(dir / "missing.bmp");
    EXPECT_TRUE(bitmap.IsEmpty());
    EXPECT_EQ(bitmap.Header(), nullptr);
    // A missing file leaves an empty bitmap with some diagnostic text; its wording is not checked.
    EXPECT_NE(bitmap.Diagnostic(), "");
}

} // namespace
