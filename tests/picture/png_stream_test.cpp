// The PNG file read row by row: the rows are PIL's pixels (as the whole
// reader's are), and every broken file fails with the whole reader's reason.

#include "picture/rgba/png_reader.h"
#include "picture/rgba/png_stream.h"
#include "tests/support/pil_reference.h"
#include "tests/support/png_fixtures.h"
#include "tests/support/rgba_fixtures.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using picture::PngRows;
using picture::RgbaImage;
using Bytes = std::vector<std::uint8_t>;

// The picture as PngRows gives it: row by row, or whole when interlaced.
platform::Expected<RgbaImage> ReadByRows(const std::string& path)
{
    // A file that cannot be opened fails with Open's diagnostic, which the broken-file test
    // compares with the whole reader's.
    platform::Expected<std::unique_ptr<PngRows>> png = PngRows::Open(path);
    if (!png) {
        return platform::Failure{png.Diagnostic()};
    }
    // Interlaced pictures are decoded whole. The row callback is used only for pictures that are
    // not interlaced.
    if ((*png)->Interlaced()) {
        return (*png)->DecodeWhole();
    }
    RgbaImage image;
    image.width = (*png)->Width();
    image.height = (*png)->Height();
    // Rows must arrive in order, from 0 upward, each giving 4 bytes per pixel.
    std::int32_t expected = 0;
    if (const platform::Outcome problem = (*png)->DecodeRows([&](std::int32_t y, const std::uint8_t* rgba) {
            EXPECT_EQ(y, expected++);
            image.pixels.insert(image.pixels.end(), rgba, rgba + 4 * static_cast<std::size_t>(image.width));
        })) {
        return *problem;
    }
    // Every row must have been delivered exactly once.
    EXPECT_EQ(expected, image.height);
    return image;
}

TEST(PngRows, EveryKindOfPngReadsAsPilReadsIt)
{
    qvtest::TempFolder folder("png-rows");
    std::string why;
    // The fixtures are made by outside tools. An empty list means they could not run, and the test
    // is skipped with the reason.
    const std::vector<std::string> names = testsupport::MakeRgbaFixtures(folder.path(), why);
    if (names.empty())
        GTEST_SKIP() << "no fixtures from PIL and ImageMagick: " << why;
    int interlaced = 0, streamed = 0;
    for (const std::string& name : names) {
        if (!name.ends_with(".png"))
            continue;
        SCOPED_TRACE(name);
        const std::string path = folder / name;
        const auto ours = ReadByRows(path);
        ASSERT_TRUE(ours) << ours.Diagnostic();
        // The reference decode is asked for 4 channels, matching the 4 bytes per pixel that
        // ReadByRows collects.
        const qvtest::PilImage pil = qvtest::RunPilScript("pil_rgba_reference.py", {path}, 4);
        ASSERT_EQ(pil.status, qvtest::PilImage::Status::Decoded) << pil.message;
        ASSERT_EQ(ours->width, pil.width);
        ASSERT_EQ(ours->height, pil.height);
        EXPECT_EQ(ours->pixels, pil.pixels);
        // The file is opened a second time only to find out which of the two ways it took.
        const auto opened = PngRows::Open(path);
        ASSERT_TRUE(opened);
        ((*opened)->Interlaced() ? interlaced : streamed) += 1;
    }
    // Both ways were taken.
    EXPECT_GT(interlaced, 0);
    // Together with the check above, this requires the fixtures to contain both interlaced and
    // non-interlaced files.
    EXPECT_GT(streamed, 0);
}

TEST(PngRows, BrokenFilesFailWithTheWholeReadersReason)
{
    const Bytes good = testsupport::MakePng(3, 2, Bytes(24, 0x55));
    Bytes badCrc = good;
    badCrc[testsupport::kPngHeaderCrcAt] ^= 0x01;
    Bytes badDataCrc = good;
    // IEND takes the last 12 bytes, so the byte before them is the last byte of the data chunk's
    // CRC.
    badDataCrc[good.size() - 12 - 1] ^= 0x01; // the IDAT chunk's CRC, before IEND's 12 bytes
    Bytes badTrailing = good;
    badTrailing[good.size() - 1] ^= 0x01; // IEND's CRC, read after the rows
    Bytes endless = testsupport::WithChunkAfterHeader(good, testsupport::PngChunk("zTXt", Bytes(8, 'x')));
    // The 8-byte signature and the 25-byte header chunk put the inserted chunk's length field at
    // byte 33. Setting its top byte to 0x7F declares a length that the file cannot hold.
    endless[33] = 0x7F; // length 0x7F000008
    const struct {
        const char* name;
        Bytes bytes;
    } cases[] = {
        {"bad header CRC", badCrc},
        {"bad data CRC", badDataCrc},
        {"bad CRC after the picture", badTrailing},
        {"over the pixel cap", testsupport::WithHeaderSize(good, 20000, 20000)},
        {"ancillary chunk over the limit",
         testsupport::WithChunkAfterHeader(good, testsupport::PngChunk("tEXt", Bytes(5 << 20, 'x')))},
        {"endless ancillary chunk", endless},
        {"cut in its data", Bytes(good.begin(), good.begin() + 50)},
        {"no signature", Bytes(good.begin() + 1, good.end())},
        {"empty", Bytes{}},
    };
    const qvtest::TempFolder folder("png-rows-broken");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = folder.WriteFile("broken.png", c.bytes);
        // Each case is first required to fail in the whole reader, so that the comparison of
        // reasons means something.
        const auto whole = picture::ReadPngFile(path);
        ASSERT_FALSE(whole);
        const auto rows = ReadByRows(path);
        ASSERT_FALSE(rows);
        // Row-by-row reading must fail with exactly the same reason text.
        EXPECT_EQ(rows.Diagnostic(), whole.Diagnostic());
    }
    const auto missing = PngRows::Open(folder / "missing.png");
    ASSERT_FALSE(missing);
    // A missing file must also give the same reason from both readers.
    EXPECT_EQ(missing.Diagnostic(), picture::ReadPngFile(folder / "missing.png").Diagnostic());
}

} // namespace
