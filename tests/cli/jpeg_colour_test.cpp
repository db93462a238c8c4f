// The colour profile of a JPEG through the built converter: in the picture's
// own way its colours are converted to sRGB as Pillow's ImageCms converts them
// (perceptual intent), before scaling; the window's way keeps the stored
// values; a profile in several APP2 segments is joined by their sequence
// numbers; a broken profile is ignored with one line.
//
// Bounds: at the picture's own size by nearest pixel the icon is within 6
// levels of Pillow's conversion (lcms2 both, but the two transforms may round
// or cache differently). Scaled smoothly, the DCT reduction before the filter
// and the quadrants' edges leave more (see kSmoothBound).

#include "tests/cli/jpeg_author_view.h"
#include "tests/cli/program_run.h"
#include "tests/support/icc_profiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

namespace {

using namespace clitest::jpegview;
using namespace qvtest::icc;

constexpr int kExactBound = 6;
// Lanczos on a half-size DCT reduction against Pillow's Lanczos on the whole
// picture: the colour is the same conversion, the scaling differs a little
// (5 levels seen at the quadrants' edges).
constexpr int kSmoothBound = 8;

bool Available(const std::vector<std::string>& profiles)
{
    for (const std::string& profile : profiles)
        if (!std::filesystem::exists(profile))
            return false;
    return PillowUsable();
}

#define SKIP_UNLESS_AVAILABLE(...)                                                                                     \
    if (!Available({__VA_ARGS__}))                                                                                     \
    GTEST_SKIP() << "Pillow with ImageCms, or a profile of colord-data / libgs-common, is missing"

TEST(JpegColour, OwnWayAtItsSizeMatchesPillowsConversion)
{
    SKIP_UNLESS_AVAILABLE(kAdobeRgb, kSwapped, kCmyk, kGrey);
    const qvtest::TempFolder folder("jpeg-colour");
    const struct {
        const char* name;
        std::string how;
    } pictures[] = {
        {"adobe.jpg", "--profile " + kAdobeRgb},
        {"swapped.jpg", "--profile " + kSwapped},
        {"cmyk.jpg", "--cmyk --profile " + kCmyk},
        {"grey.jpg", "--grey --profile " + kGrey},
    };
    // Nearest pixel and trimming read the picture whole, not streamed.
    const std::vector<std::vector<std::string>> ways = {{"-f", "nearest"}, {"-f", "nearest", "--trim"}};
    for (const auto& picture : pictures) {
        ASSERT_TRUE(MakeJpeg(folder, picture.name, 48, 32, picture.how));
        const Rgba expected = AuthorView(folder, picture.name);
        for (const std::vector<std::string>& way : ways) {
            SCOPED_TRACE(std::string(picture.name) + (way.size() > 2 ? " trimmed" : ""));
            std::vector<std::string> arguments = {"-q", "-b", "none", "-s", "48"};
            arguments.insert(arguments.end(), way.begin(), way.end());
            const Converted converted = Convert(folder, picture.name, arguments);
            ASSERT_EQ(converted.exitCode, 0) << converted.err;
            EXPECT_EQ(converted.err, "");
            const Rgba icon = FirstImage(folder, converted.icon);
            EXPECT_EQ(OpaqueBox(icon), (Box{0, 8, 48, 40}));
            EXPECT_LE(LargestDifference(icon, 0, 8, expected), kExactBound);
            if (std::string(picture.name) == "swapped.jpg") {
                // The top left quadrant is stored red: the profile shows it green.
                const std::uint8_t* shown = icon.At(2, 10);
                EXPECT_GT(shown[1], shown[0] + 100) << int(shown[0]) << " " << int(shown[1]);
            }
        }
    }
}

TEST(JpegColour, OwnWayConvertsBeforeScalingSmoothly)
{
    SKIP_UNLESS_AVAILABLE(kAdobeRgb, kSwapped);
    const qvtest::TempFolder folder("jpeg-colour");
    for (const std::string& profile : {kAdobeRgb, kSwapped}) {
        SCOPED_TRACE(profile);
        ASSERT_TRUE(MakeJpeg(folder, "smooth.jpg", 96, 64, "--profile " + profile));
        const Rgba expected = AuthorView(folder, "smooth.jpg", "--resize 24 16 lanczos");
        const Converted converted = Convert(folder, "smooth.jpg", {"-q", "-b", "none", "-s", "24"});
        ASSERT_EQ(converted.exitCode, 0) << converted.err;
        const Rgba icon = FirstImage(folder, converted.icon);
        EXPECT_EQ(OpaqueBox(icon), (Box{0, 4, 24, 20}));
        EXPECT_LE(LargestDifference(icon, 0, 4, expected), kSmoothBound);
    }
}

TEST(JpegColour, WindowsWayShowsTheStoredValues)
{
    SKIP_UNLESS_AVAILABLE(kSwapped);
    const qvtest::TempFolder folder("jpeg-colour");
    ASSERT_TRUE(MakeJpeg(folder, "swapped.jpg", 96, 64, "--profile " + kSwapped));
    for (const std::vector<std::string>& way : std::vector<std::vector<std::string>>{
             {}, {"-b", "white", "-f", "area"}, {"-b", "white", "-f", "lanczos"}, {"--trim"}}) {
        std::vector<std::string> arguments = {"-q", "-s", "16", "-s", "32"};
        arguments.insert(arguments.end(), way.begin(), way.end());
        const Converted managed = Convert(folder, "swapped.jpg", arguments);
        arguments.push_back("--no-color-management");
        const Converted unmanaged = Convert(folder, "swapped.jpg", arguments);
        ASSERT_EQ(managed.exitCode, 0) << managed.err;
        EXPECT_FALSE(managed.icon.empty());
        EXPECT_TRUE(managed.icon == unmanaged.icon) << arguments.size();
    }
}

TEST(JpegColour, ProfileSegmentsJoinInSequenceOrder)
{
    SKIP_UNLESS_AVAILABLE(kSwapped);
    const qvtest::TempFolder folder("jpeg-colour");
    ASSERT_TRUE(MakeJpeg(folder, "whole.jpg", 96, 64, "--profile " + kSwapped));
    ASSERT_TRUE(MakeJpeg(folder, "split.jpg", 96, 64, "--profile " + kSwapped + " --segments 3 --out-of-order"));
    for (const std::vector<std::string>& way :
         std::vector<std::vector<std::string>>{{"-b", "none"}, {"-b", "none", "-f", "nearest"}}) {
        std::vector<std::string> arguments = {"-q", "-s", "32"};
        arguments.insert(arguments.end(), way.begin(), way.end());
        const Converted whole = Convert(folder, "whole.jpg", arguments);
        const Converted split = Convert(folder, "split.jpg", arguments);
        arguments.push_back("--no-color-management");
        const Converted stored = Convert(folder, "whole.jpg", arguments);
        ASSERT_EQ(split.exitCode, 0) << split.err;
        EXPECT_EQ(split.err, "");
        EXPECT_FALSE(split.icon.empty());
        EXPECT_TRUE(split.icon == whole.icon) << way.size();
        EXPECT_FALSE(split.icon == stored.icon) << "the profile was not applied";
    }
}

TEST(JpegColour, BrokenOrMismatchedProfileIsIgnoredWithOneLine)
{
    SKIP_UNLESS_AVAILABLE(kAdobeRgb, kCmyk);
    const qvtest::TempFolder folder("jpeg-colour");
    ASSERT_TRUE(MakeJpeg(folder, "plain.jpg", 96, 64));
    ASSERT_TRUE(MakeJpeg(folder, "damaged.jpg", 96, 64, "--profile " + kAdobeRgb + " --damaged"));
    // A CMYK profile says nothing of a colour picture's samples.
    ASSERT_TRUE(MakeJpeg(folder, "mismatched.jpg", 96, 64, "--profile " + kCmyk));
    for (const std::string name : {"damaged.jpg", "mismatched.jpg"}) {
        const std::regex line("qvtarvel-convert: .*/" + name + ": colour profile ignored: .+");
        for (const std::vector<std::string>& way : std::vector<std::vector<std::string>>{
                 {"-b", "none"}, {"-b", "none", "-f", "nearest"}, {"-b", "none", "--trim"}, {"-q", "-b", "none"}}) {
            SCOPED_TRACE(name + " " + way.back());
            std::vector<std::string> arguments = {"-s", "32"};
            arguments.insert(arguments.end(), way.begin(), way.end());
            const Converted broken = Convert(folder, name, arguments);
            const Converted plain = Convert(folder, "plain.jpg", arguments);
            EXPECT_EQ(broken.exitCode, 0);
            const std::vector<std::string> lines = clitest::Lines(broken.err);
            ASSERT_EQ(lines.size(), 1u) << broken.err;
            EXPECT_TRUE(std::regex_match(lines[0], line)) << lines[0];
            EXPECT_FALSE(broken.icon.empty());
            EXPECT_TRUE(broken.icon == plain.icon) << "the stored values make the icon";
        }
    }
}

TEST(JpegColour, NoColorManagementKeepsTheStoredValues)
{
    SKIP_UNLESS_AVAILABLE(kAdobeRgb);
    const qvtest::TempFolder folder("jpeg-colour");
    ASSERT_TRUE(MakeJpeg(folder, "plain.jpg", 48, 32));
    ASSERT_TRUE(MakeJpeg(folder, "adobe.jpg", 48, 32, "--profile " + kAdobeRgb));
    const Rgba stored = AuthorView(folder, "adobe.jpg", "--stored");
    for (const std::vector<std::string>& way :
         std::vector<std::vector<std::string>>{{"-f", "nearest"}, {"-f", "lanczos"}}) {
        std::vector<std::string> arguments = {"-q", "-b", "none", "-s", "48", "--no-color-management"};
        arguments.insert(arguments.end(), way.begin(), way.end());
        const Converted adobe = Convert(folder, "adobe.jpg", arguments);
        const Converted plain = Convert(folder, "plain.jpg", arguments);
        ASSERT_EQ(adobe.exitCode, 0) << adobe.err;
        EXPECT_TRUE(adobe.icon == plain.icon);
        EXPECT_LE(LargestDifference(FirstImage(folder, adobe.icon), 0, 8, stored), kExactBound);
    }
}

} // namespace
