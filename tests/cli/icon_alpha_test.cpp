// The icons the built converter writes (the window's way: painted on white,
// white transparent) carry alpha that agrees with their AND mask, whatever a
// 32-bit picture holds in the fourth byte of its pixels: read with Python's
// PIL, alpha is 255 exactly where the mask is 0. Checked on pictures whose
// fourth bytes are random and never 0, and on every picture of the public
// test data that the converter accepts.

#include "tests/cli/program_run.h"
#include "tests/support/bmp_fixtures.h"
#include "tests/support/icon_alpha_check.h"
#include "tests/support/public_testdata.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <iostream>
#include <map>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using clitest::RunConverter;

// A bottom-up 32-bit BMP of width x height whose fourth bytes are random and
// never 0: a white frame (transparent in the icon), near-white and coloured
// pixels inside it.
testsupport::Bytes StrayAlphaPicture(int width, int height, std::uint32_t seed)
{
    testsupport::BmpShape recipe;
    recipe.bitCount = 32;
    recipe.width = width;
    recipe.height = height;
    testsupport::Bytes pixels;
    std::uint32_t state = seed;
    for (int row = 0; row < height; ++row) {
        const int y = height - 1 - row;
        for (int x = 0; x < width; ++x) {
            state = state * 1664525u + 1013904223u;
            const bool frame = x < width / 6 || x >= width - width / 6 || y < height / 6 || y >= height - height / 6;
            const std::uint8_t fourth = static_cast<std::uint8_t>(1 + (state >> 24) % 255);
            const std::uint8_t b = frame ? 255 : static_cast<std::uint8_t>(state >> 8);
            const std::uint8_t g = frame ? 255 : static_cast<std::uint8_t>(state >> 16);
            const std::uint8_t r = frame ? 255 : ((x + y) % 7 == 0 ? 254 : static_cast<std::uint8_t>(state));
            pixels.insert(pixels.end(), {b, g, r, fourth});
        }
    }
    recipe.pixels = pixels;
    return testsupport::MakeBmp(recipe);
}

void ExpectAlphaAgreesWithMask(const std::vector<fs::path>& icons, std::size_t expectedImages)
{
    const qvtest::IconAlphaCheck check = qvtest::CheckIconAlphaAgainstMask(icons);
    if (!check.checked)
        GTEST_SKIP() << "PIL is needed to read the icons' alpha: " << check.problems.front();
    for (const std::string& problem : check.problems)
        ADD_FAILURE() << problem;
    EXPECT_EQ(static_cast<std::size_t>(check.images), expectedImages);
}

TEST(ConverterIconAlpha, FollowsTheMaskForPicturesWithStrayFourthBytes)
{
    const qvtest::TempFolder folder("qv-alpha");
    std::vector<fs::path> icons;
    struct Case {
        int width, height;
    };
    std::uint32_t seed = 7;
    for (const Case c : {Case{40, 40}, Case{64, 30}, Case{21, 57}, Case{1, 1}}) {
        const std::string name = "stray-" + std::to_string(c.width) + "x" + std::to_string(c.height);
        const std::string picture = folder.WriteFile(name + ".bmp", StrayAlphaPicture(c.width, c.height, seed++));
        const std::string icon = folder / (name + ".ico");
        const clitest::ProgramRun run = RunConverter({"-q", "-b", "white", "-s", "16", "-s", "48", "-o", icon, picture});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        icons.push_back(icon);
    }
    ExpectAlphaAgreesWithMask(icons, 2 * icons.size());
}

// The picture the review found it with: PIL read partly or fully transparent
// pixels where the mask says opaque.
TEST(ConverterIconAlpha, FollowsTheMaskForRgb32FakeAlpha)
{
    const fs::path picture = qvtest::PublicFolder("bmp") / "bmpsuite-q/rgb32fakealpha.bmp";
    if (!fs::exists(picture))
        GTEST_SKIP() << picture << " is not there; the check needs the shared test data";
    const qvtest::TempFolder folder("qv-alpha");
    const std::string icon = folder / "fakealpha.ico";
    const clitest::ProgramRun run = RunConverter({"-q", "-b", "white", "-s", "16", "-s", "48", "-o", icon, picture.string()});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    ExpectAlphaAgreesWithMask({icon}, 2);
}

TEST(ConverterIconAlpha, FollowsTheMaskForEveryPublicPictureItAccepts)
{
    const fs::path root = qvtest::PublicFolder("");
    // The pictures of each folder, converted by one run of the converter into a folder of their own.
    std::map<fs::path, std::vector<std::string>> folders;
    std::size_t pictures = 0;
    if (fs::is_directory(root))
        for (const auto& entry : fs::recursive_directory_iterator(root))
            if (entry.is_regular_file()) {
                folders[entry.path().parent_path()].push_back(entry.path().string());
                ++pictures;
            }
    if (pictures == 0)
        GTEST_SKIP() << "no public test data under " << root << "; the check needs the shared test data";

    const qvtest::TempFolder output("qv-alpha");
    std::vector<fs::path> icons;
    int run = 0;
    for (auto& [folder, names] : folders) {
        std::sort(names.begin(), names.end());
        const fs::path into = output.path() / std::to_string(run++);
        std::vector<std::string> arguments = {"-q", "-b", "white", "-s", "16", "-s", "48", "-d", into.string()};
        arguments.insert(arguments.end(), names.begin(), names.end());
        // Pictures it does not accept fail, one line each, and leave no icon.
        const clitest::ProgramRun converted = RunConverter(arguments);
        EXPECT_LE(converted.exitCode, 1) << folder << ": " << converted.err;
        if (fs::is_directory(into))
            for (const auto& entry : fs::directory_iterator(into))
                icons.push_back(entry.path());
    }
    std::sort(icons.begin(), icons.end());
    std::cout << "[ checked  ] " << icons.size() << " of " << pictures << " public files converted\n";
    // The readers of every format accept at least the most common files.
    EXPECT_GE(icons.size(), 80u);
    ExpectAlphaAgreesWithMask(icons, 2 * icons.size());
}

} // namespace
