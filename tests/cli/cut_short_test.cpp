// A picture whose data ends early is still made into an icon from what was
// read (exit status 0), and the converter says so in one line on standard
// error, with -q too, and whole among the lines of other pictures with -j:
// "qvtarvel-convert: NAME: cut short: 30 of 40 rows missing". A whole picture
// says nothing; a PNG cut short still fails.

#include "tests/cli/program_run.h"
#include "tests/support/bmp_fixtures.h"
#include "tests/support/jpeg_fixtures.h"
#include "tests/support/pcx_fixtures.h"
#include "tests/support/png_fixtures.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes FirstBytes(Bytes bytes, std::size_t count)
{
    bytes.resize(count);
    return bytes;
}

std::vector<std::uint32_t> Colours(int count)
{
    std::vector<std::uint32_t> colours(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        colours[static_cast<std::size_t>(i)] = static_cast<std::uint32_t>(i * 0x0305A7 + 0x102030) & 0xFFFFFF;
    return colours;
}

// A 40 x 40 24-bit BMP whose file ends after the bottom 10 rows.
Bytes CutBmp()
{
    const Bytes whole = testsupport::bmp24(40, 40, [](int x, int y) { return platform::COLORREF(x * 5 + y * 0x0600); });
    return FirstBytes(whole, 54 + 10 * 120);
}

// A 40 x 40 BMP with a 124-byte header and an alpha mask (which only the
// converter's own reader reads), ending after 10 rows.
Bytes CutAlphaBmp()
{
    testsupport::BmpShape recipe;
    recipe.headerSize = 124;
    recipe.bitCount = 32;
    recipe.compression = 3; // bit fields
    recipe.width = 40;
    recipe.height = 40;
    recipe.masks = {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000};
    recipe.truncateAt = 14 + 124 + 10 * 160;
    return testsupport::MakeBmp(recipe);
}

// A 40 x 40 RLE8 BMP of `rows` rows of runs, ended by the end-of-picture
// escape only when `ended`.
Bytes RleBmp(int rows, bool ended)
{
    testsupport::BmpShape recipe;
    recipe.bitCount = 8;
    recipe.compression = 1; // RLE8
    recipe.width = 40;
    recipe.height = 40;
    recipe.colours = testsupport::DistinctColours(4);
    Bytes runs;
    for (int row = 0; row < rows; ++row)
        runs.insert(runs.end(), {40, static_cast<std::uint8_t>(row % 4), 0, 0});
    if (ended)
        runs.insert(runs.end(), {0, 1});
    recipe.pixels = runs;
    return testsupport::MakeBmp(recipe);
}

// A true-colour 40 x 40 PCX whose encoded data holds its top 10 rows.
Bytes CutPcx()
{
    using testsupport::PcxKind;
    testsupport::PcxFile file = testsupport::PcxPicture(PcxKind::TrueColour, 40, 40, Colours(40 * 40));
    const std::vector<std::uint32_t> top = Colours(40 * 10);
    file.data = testsupport::EncodeRuns(testsupport::PcxLines(PcxKind::TrueColour, 40, 10, file.bytesPerLine, top));
    return testsupport::MakePcx(file);
}

Bytes HalfOf(const Bytes& bytes) { return FirstBytes(bytes, bytes.size() / 2); }

struct CutCase {
    const char* name;
    Bytes bytes;
    std::vector<std::string> options;
    std::string said; // a pattern of what follows "cut short: "
};

std::vector<CutCase> CutCases()
{
    const Bytes jpeg = testsupport::MakeJpeg({.width = 64, .height = 480, .quality = 95});
    const Bytes progressive = testsupport::MakeJpeg({.width = 64, .height = 480, .progressive = true});
    const std::string aboutHalf = "(2[0-9]{2}) of 480 rows missing";
    return {
        {"drawing.bmp", CutBmp(), {}, "30 of 40 rows missing"},
        {"alpha.bmp", CutAlphaBmp(), {}, "30 of 40 rows missing"},
        {"runs.bmp", RleBmp(10, false), {}, "30 of 40 rows missing"},
        {"paint.pcx", CutPcx(), {}, "30 of 40 rows missing"},
        {"photo.jpg", HalfOf(jpeg), {}, aboutHalf},
        {"smooth.jpg", HalfOf(jpeg), {"-f", "lanczos"}, aboutHalf},
        {"area.jpg", HalfOf(jpeg), {"-f", "area", "-b", "none"}, aboutHalf},
        {"trimmed.jpg", HalfOf(jpeg), {"--trim"}, aboutHalf},
        {"own.jpg", HalfOf(jpeg), {"-b", "none", "-f", "nearest"}, aboutHalf},
        {"progressive.jpg", HalfOf(progressive), {}, "the data ends before the picture does"},
    };
}

TEST(CutShort, APictureCutShortConvertsAndSaysSoInOneLine)
{
    const qvtest::TempFolder folder("qv-cut");
    std::set<std::string> jpegCounts; // the same cut JPEG, read each way
    for (const CutCase& c : CutCases()) {
        for (const bool quiet : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (quiet ? " -q" : ""));
            const std::string path = folder.WriteFile(c.name, c.bytes);
            std::vector<std::string> arguments = c.options;
            if (quiet)
                arguments.push_back("-q");
            arguments.insert(arguments.end(), {"-s", "16", "-s", "48", "-o", folder / "out.ico", path});
            const clitest::ProgramRun run = clitest::RunConverter(arguments);
            EXPECT_EQ(run.exitCode, 0) << run.err;
            const std::vector<std::string> lines = clitest::Lines(run.err);
            ASSERT_EQ(lines.size(), 1u) << run.err;
            const std::string start = "qvtarvel-convert: " + path + ": cut short: ";
            ASSERT_EQ(lines.front().substr(0, start.size()), start);
            const std::string said = lines.front().substr(start.size());
            EXPECT_TRUE(std::regex_match(said, std::regex(c.said))) << lines.front();
            if (said.ends_with(" of 480 rows missing"))
                jpegCounts.insert(said);
        }
    }
    EXPECT_EQ(jpegCounts.size(), 1u) << "whatever the way and scale, the rows missing are counted alike";
}

TEST(CutShort, AWholePictureSaysNothing)
{
    const qvtest::TempFolder folder("qv-cut");
    const struct {
        const char* name;
        Bytes bytes;
    } cases[] = {
        {"drawing.bmp", testsupport::bmp24(40, 40, [](int x, int) { return platform::COLORREF(x); })},
        {"runs.bmp", RleBmp(40, true)},
        {"few-runs.bmp", RleBmp(10, true)}, // ended early on purpose: the rest is left transparent
        {"paint.pcx", testsupport::pcx(testsupport::PcxKind::TrueColour, 40, 40, Colours(40 * 40))},
        {"photo.jpg", testsupport::MakeJpeg({.width = 64, .height = 480})},
        {"progressive.jpg", testsupport::MakeJpeg({.width = 64, .height = 480, .progressive = true})},
    };
    for (const auto& c : cases) {
        for (const char* filter : {"nearest", "lanczos"}) {
            SCOPED_TRACE(std::string(c.name) + " " + filter);
            const std::string path = folder.WriteFile(c.name, c.bytes);
            const clitest::ProgramRun run = clitest::RunConverter({"-f", filter, "-o", folder / "out.ico", path});
            EXPECT_EQ(run.exitCode, 0);
            EXPECT_EQ(run.err, "");
        }
    }
}

TEST(CutShort, APngCutShortStillFails)
{
    const qvtest::TempFolder folder("qv-cut");
    std::vector<std::uint8_t> rgba;
    for (int i = 0; i < 64 * 64; ++i)
        rgba.insert(rgba.end(), {static_cast<std::uint8_t>(i * 7), static_cast<std::uint8_t>(i), 90, 255});
    const std::string path = folder.WriteFile("cut.png", HalfOf(testsupport::MakePng(64, 64, rgba)));
    const clitest::ProgramRun run = clitest::RunConverter({"-q", "-o", folder / "out.ico", path});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err.find("cut short:"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("qvtarvel-convert: " + path + ": cannot be read as a PNG picture"), std::string::npos)
        << run.err;
}

TEST(CutShort, EachLineStaysWholeAmongParallelPictures)
{
    const qvtest::TempFolder folder("qv-cut");
    std::vector<std::string> arguments = {"-q", "-j", "3", "-d", folder / "icons"};
    std::vector<std::string> expected;
    for (int i = 0; i < 12; ++i) {
        const std::string path = folder.WriteFile("cut" + std::to_string(i) + ".bmp", CutBmp());
        arguments.push_back(path);
        expected.push_back("qvtarvel-convert: " + path + ": cut short: 30 of 40 rows missing");
    }
    const clitest::ProgramRun run = clitest::RunConverter(arguments);
    EXPECT_EQ(run.exitCode, 0);
    std::vector<std::string> lines = clitest::Lines(run.err);
    std::sort(lines.begin(), lines.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(lines, expected);
}

} // namespace
