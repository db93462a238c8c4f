// --sheet: the picture of every image of the icon as written. PIL reads the
// icon and the sheet, and each image must stand in the sheet pixel for pixel,
// over white and over dark grey by the documented formula, at its real size
// and magnified; the sheet follows the bytes written, to a file or to
// standard output. Then the ways a sheet is refused or fails.

#include "tests/cli/program_run.h"
#include "tests/support/file_contents.h"
#include "tests/support/png_fixtures.h"
#include "tests/support/python_script.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <sstream>
#include <tuple>

namespace {

using clitest::Lines;
using clitest::RunConverter;
namespace fs = std::filesystem;

// A 120 x 90 logo on a transparent ground: a blue disc with an antialiased
// edge (4 x 4 samples per pixel) and a half-transparent orange square in it.
std::vector<std::uint8_t> Logo()
{
    // The orange square, columns 50 to 74 and rows 30 to 54, overrides the disc and has alpha 160.
    constexpr int width = 120, height = 90;
    std::vector<std::uint8_t> rgba(width * height * 4, 0);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            std::uint8_t* p = &rgba[(y * width + x) * 4];
            if (x >= 50 && x < 75 && y >= 30 && y < 55) {
                p[0] = 250, p[1] = 150, p[2] = 20, p[3] = 160;
                continue;
            }
            // Of 16 sub-pixel samples, count those within 40 of the disc centre (62, 44). Alpha is
            // then inside * 255 / 16: 16 inside gives 255, 8 gives 127, and 0 leaves a blue pixel
            // fully transparent.
            int inside = 0;
            for (int sy = 0; sy < 4; ++sy)
                for (int sx = 0; sx < 4; ++sx)
                    inside += std::hypot(x + (sx + 0.5) / 4 - 62, y + (sy + 0.5) / 4 - 44) < 40;
            p[0] = 30, p[1] = 110, p[2] = 220, p[3] = static_cast<std::uint8_t>(inside * 255 / 16);
        }
    }
    return testsupport::MakePng(width, height, rgba);
}

// Where PIL found each image in the sheet: (size, background, scale) -> places.
using Found = std::map<std::tuple<int, std::string, int>, int>;

// When available is false, PIL could not be run and the test skips. When it is true and problem is
// set, PIL refused the icon or the sheet.
struct SheetCheck {
    bool available = false;
    std::string problem;
    Found found;
};

SheetCheck FindImagesInSheet(const std::string& icon, const std::string& sheet)
{
    const qvtest::ScriptRun run = qvtest::RunSupportScript("pil_sheet_check.py", {icon, sheet});
    SheetCheck check;
    // Exit codes 127 and 3 count as PIL not being runnable, not as a failure.
    if (!run.started || run.exitCode == 127 || run.exitCode == 3) {
        check.problem = "PIL cannot be run: " + run.output;
        return check;
    }
    check.available = true;
    if (run.exitCode != 0) {
        check.problem = "PIL refuses a file: " + run.output;
        return check;
    }
    std::istringstream lines(run.output);
    int width = 0, height = 0, scale = 0, count = 0, x = 0, y = 0;
    std::string background;
    // Each line holds width, height, background, scale, count, x and y. Only the width keys the
    // map, and x, y and height are read and dropped. A repeated key keeps its last count.
    while (lines >> width >> height >> background >> scale >> count >> x >> y)
        check.found[{width, background, scale}] = count;
    return check;
}

// Each test gets a temporary folder of its own.
class IconSheet : public testing::Test {
protected:
    qvtest::TempFolder temp{"icon-sheet"};
};

TEST_F(IconSheet, ShowsEveryImageAsWrittenAtItsSizeAndMagnified)
{
    const std::string logo = temp.WriteFile("logo.png", Logo());
    const std::string icon = temp / "logo.ico";
    const std::string fromOutput = temp / "from-output.ico";
    const struct {
        const char* name;
        std::vector<std::string> options;
        std::string written; // the icon the sheet must show
    } cases[] = {
        {"to a file, 256 PNG-stored", {"-o", icon}, icon},
        {"to standard output", {"-o", "-"}, fromOutput},
        {"the window's way, every image classic", {"-b", "white", "--bmp", "-o", icon}, icon},
    };
    const std::vector<int> sizes = {16, 32, 48, 256};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string sheet = temp / "sheet.png";
        std::vector<std::string> arguments = {"-s", "16", "-s", "32", "-s", "48", "-s", "256", "--sheet", sheet};
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        arguments.push_back(logo);
        // Standard output goes to a pipe, so the icon written with -o - can be captured.
        const clitest::ProgramRun run = clitest::RunConverterWithOutput(arguments, clitest::OutputTo::Pipe);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.err, "");
        // The captured icon is saved as a file so PIL reads the same bytes the sheet was drawn
        // from.
        if (c.written == fromOutput)
            temp.WriteFile("from-output.ico", std::vector<std::uint8_t>(run.out.begin(), run.out.end()));

        const SheetCheck check = FindImagesInSheet(c.written, sheet);
        if (!check.available)
            GTEST_SKIP() << check.problem;
        ASSERT_EQ(check.problem, "");
        for (const int size : sizes) {
            for (const char* background : {"white", "grey"}) {
                // Scales are 1 and 256 / size: 16 for size 16, 8 for 32, 5 for 48, and 1 for 256.
                // At 256 the two scales coincide, so the same key is checked twice.
                for (const int scale : {1, std::max(1, 256 / size)}) {
                    SCOPED_TRACE(std::to_string(size) + " on " + background + " x" + std::to_string(scale));
                    const auto at = check.found.find({size, background, scale});
                    ASSERT_NE(at, check.found.end()) << "PIL did not read that image";
                    EXPECT_EQ(at->second, 1) << "found at that many places";
                }
            }
        }
        // The expected count is 3 sizes × 2 backgrounds × 2 scales = 12, plus 256 at its single
        // scale on 2 backgrounds = 14.
        EXPECT_EQ(check.found.size(), 14u) << "images other than those asked for";
        // The sheet is removed so the next case cannot pass on a sheet left from this one.
        fs::remove(sheet);
    }
}

TEST_F(IconSheet, TakesOnePictureOnly)
{
    const std::string a = temp.WriteFile("a.png", Logo());
    const std::string b = temp.WriteFile("b.png", Logo());
    const clitest::ProgramRun run = RunConverter({"--sheet", temp / "sheet.png", a, b});
    // Exit status 2 marks refused arguments. Neither the sheet nor the first picture's icon
    // appears.
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_NE(run.err.find("--sheet takes one picture only: the sheet shows one icon"), std::string::npos) << run.err;
    EXPECT_FALSE(fs::exists(temp / "sheet.png"));
    EXPECT_FALSE(fs::exists(temp / "a.ico"));
}

TEST_F(IconSheet, ASheetThatCannotBeWrittenFailsTheRunWithOneLine)
{
    const std::string logo = temp.WriteFile("logo.png", Logo());
    const std::vector<std::uint8_t> picture = qvtest::ReadFileBytes(logo);
    fs::create_directory(temp / "folder");
    const struct {
        const char* name;
        std::string sheet;
        std::string reason;
        bool iconMade;
    } cases[] = {
        {"in a missing folder", temp / "missing/sheet.png", "", true},
        {"a folder", temp / "folder", "it is a folder", true},
        {"the picture itself", logo, "it would replace the picture itself", false},
        {"the icon", temp / "logo.ico", "it would replace the icon", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The icon is removed first so that the iconMade check reflects this run alone.
        fs::remove(temp / "logo.ico");
        const clitest::ProgramRun run = RunConverter({"--sheet", c.sheet, "-o", temp / "logo.ico", logo});
        EXPECT_EQ(run.exitCode, 1);
        const std::vector<std::string> lines = Lines(run.err);
        ASSERT_EQ(lines.size(), 1u) << run.err;
        // rfind(..., 0) == 0 checks that the line starts with the expected message.
        EXPECT_EQ(lines[0].rfind("qvtarvel-convert: cannot write " + c.sheet + ": " + c.reason, 0), 0u) << lines[0];
        EXPECT_EQ(fs::exists(temp / "logo.ico"), c.iconMade);
        // The picture's bytes must be untouched, even when the sheet was aimed at the picture
        // itself.
        EXPECT_EQ(qvtest::ReadFileBytes(logo), picture);
    }
}

TEST_F(IconSheet, NoSheetWithoutAnIcon)
{
    // The picture does not exist, so conversion fails with status 1 and no sheet may be written.
    const clitest::ProgramRun run = RunConverter({"--sheet", temp / "sheet.png", temp / "missing.png"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_FALSE(fs::exists(temp / "sheet.png"));
}

} // namespace
