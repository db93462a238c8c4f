// Colour profiles and orientation of PNG and BMP pictures through the built
// converter, checked against Pillow: pictures made by colour_fixtures.py,
// which also writes Pillow's view of each (ImageCms to sRGB, perceptual, then
// ImageOps.exif_transpose); the icons read back by Pillow.
//
// Bounds: at the picture's own size with -f nearest the icon's colours are
// within 6 levels of Pillow's (lcms2 both, measured equal here, but our
// transform and Pillow's are built with their own flags and lcms2 versions
// may round differently) and alpha is exact; a turned picture is exact.

#include "tests/cli/icon_run.h"
#include "tests/cli/pillow_view_compare.h"
#include "tests/cli/program_run.h"
#include "tests/support/file_contents.h"
#include "tests/support/icc_profiles.h"
#include "tests/support/pam_image.h"
#include "tests/support/pil_reference.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;
using clitest::Compare;
using clitest::Difference;
using clitest::Shell;
using qvtest::Rgba;
using namespace qvtest::icc;

const char kFixtures[] = "/usr/bin/python3 '" QV_SOURCE_DIR "/tests/cli/colour_fixtures.py'";

// Writes the picture `name` into `folder` with colour_fixtures.py (`how`: its
// kind, size, mode and options) and returns Pillow's view of it.
Rgba Fixture(const qvtest::TempFolder& folder, const std::string& name, const std::string& kind,
             const std::string& how)
{
    const std::string reference = folder / (name + ".pam");
    EXPECT_EQ(Shell(std::string(kFixtures) + " " + kind + " '" + (folder / name) + "' '" + reference + "' " + how +
                    " >/dev/null"),
              0)
        << name << ": " << how;
    return qvtest::ReadPam(reference);
}

bool HaveReferences()
{
    return Shell("/usr/bin/python3 -c 'from PIL import ImageCms' >/dev/null 2>&1") == 0 &&
           std::filesystem::exists(kAdobeRgb) && std::filesystem::exists(kSwapped) &&
           std::filesystem::exists(kGrey) && std::filesystem::exists(kCmyk);
}

#define QV_SKIP_WITHOUT_REFERENCES()                                                                           \
    if (!HaveReferences())                                                                                     \
        GTEST_SKIP() << "needs Pillow with ImageCms, colord-data's profiles under " << kColord                 \
                     << " and Ghostscript's under " << kGhostscript

std::vector<std::string> Joined(std::vector<std::string> first, const std::vector<std::string>& second)
{
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

// A picture colour_fixtures.py makes: its name and how (size, mode, options).
struct Made {
    const char* name;
    std::string how;
};

// Each of `pictures`, of `kind` and 32 x 32, converted at its own size by
// nearest pixel (`options` added) against Pillow's view of it: colours
// within 6 levels, alpha exact.
void ExpectConvertedAsPillowConverts(const std::string& kind, const std::vector<Made>& pictures,
                                     const std::vector<std::string>& options)
{
    const qvtest::TempFolder folder("qv-colour");
    for (const Made& made : pictures) {
        SCOPED_TRACE(made.name);
        const Rgba reference = Fixture(folder, made.name, kind, made.how);
        ASSERT_EQ(reference.width, 32);
        const clitest::IconBytes icon =
            clitest::IconOf(folder, std::string("copy-") + made.name, qvtest::ReadFileBytes(folder / made.name),
                            Joined({"-s", "32", "-f", "nearest"}, options));
        QV_RGBA_IMAGES_OR_SKIP(images, folder, icon);
        const Difference difference = Compare(images[0], reference, 0, 0);
        EXPECT_LE(difference.colour, 6);
        EXPECT_EQ(difference.alpha, 0);
    }
}

// Each picture is the icon's size, so nearest fitting leaves its pixels as
// converted: RGB and RGBA (alpha kept exactly), a profile that changes
// little (Adobe RGB) and one that changes much (red and green swapped), an
// interlaced picture (decoded whole, not streamed), and grey pictures
// with a grey profile.
TEST(ColourProfiles, PngColoursAreConvertedAsPillowConvertsThem)
{
    QV_SKIP_WITHOUT_REFERENCES();
    ExpectConvertedAsPillowConverts("png",
                                    {
                                        {"adobe-rgb.png", "32 32 RGB --profile " + kAdobeRgb},
                                        {"adobe-rgba.png", "32 32 RGBA --profile " + kAdobeRgb},
                                        {"swapped-rgba.png", "32 32 RGBA --profile " + kSwapped},
                                        {"swapped-interlaced.png", "32 32 RGBA --interlace --profile " + kSwapped},
                                        {"grey.png", "32 32 L --profile " + kGrey},
                                        {"grey-interlaced.png",
                                         "32 32 L --interlace --profile " + kGhostscript + "default_gray.icc"},
                                    },
                                    {"-b", "none"});
}

// The default smooth path (Lanczos, streamed rows) converts the colours
// too: close to Pillow's converted picture resized by Lanczos, colours
// premultiplied. The two Lanczos filters are not the same code: measured mean
// 0.4, largest 7, alpha 4 apart. The stored colours are far outside the
// bounds (mean 5.6 for Adobe RGB, 25 for the swapping profile).
TEST(ColourProfiles, SmoothScalingFollowsPillowsConvertedPicture)
{
    QV_SKIP_WITHOUT_REFERENCES();
    const qvtest::TempFolder folder("qv-colour");
    for (const std::string& profile : {kAdobeRgb, kSwapped}) {
        SCOPED_TRACE(profile);
        const Rgba reference = Fixture(folder, "large.png", "png", "96 64 RGBA --resize 48 32 --profile " + profile);
        ASSERT_EQ(reference.width, 48);
        const clitest::IconBytes icon =
            clitest::IconOf(folder, "copy.png", qvtest::ReadFileBytes(folder / "large.png"), {"-s", "48"});
        QV_RGBA_IMAGES_OR_SKIP(images, folder, icon);
        const Difference difference = Compare(images[0], reference, 0, 8, true);
        EXPECT_LE(difference.mean, 1.0) << "largest " << difference.colour;
        EXPECT_LE(difference.colour, 16) << "mean " << difference.mean;
        EXPECT_LE(difference.alpha, 8);
    }
}

// A BMP with a 124-byte header (made the converter's own way by default)
// converts through its embedded profile; one whose profile lies past the
// file's end, or is linked (names a file, here an existing swapping profile),
// keeps its stored colours.
TEST(ColourProfiles, BmpV5EmbeddedProfileIsConvertedLinkedOneIsNot)
{
    QV_SKIP_WITHOUT_REFERENCES();
    // No -b: the converter's own way is the default for these headers.
    ExpectConvertedAsPillowConverts("bmp5",
                                    {
                                        {"swapped.bmp", "32 32 --profile " + kSwapped},
                                        {"adobe.bmp", "32 32 --profile " + kAdobeRgb},
                                        {"outside.bmp", "32 32 --outside --profile " + kSwapped},
                                        {"linked.bmp", "32 32 --linked " + kSwapped},
                                    },
                                    {});
}

// The converter never opens the file a linked profile names: strace lists
// every file it opens.
TEST(ColourProfiles, BmpV5LinkedProfileFileIsNeverOpened)
{
    QV_SKIP_WITHOUT_REFERENCES();
    if (Shell("strace -o /dev/null true >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "needs strace, allowed to trace";
    const qvtest::TempFolder folder("qv-colour");
    const std::string named = folder / "named-profile.icc";
    std::filesystem::copy_file(kSwapped, named);
    ASSERT_GT(Fixture(folder, "linked.bmp", "bmp5", "16 16 --linked " + named).width, 0);
    const std::string log = folder / "trace.log";
    ASSERT_EQ(Shell(clitest::TracedConverter("%file", log,
                                             "-q -o '" + (folder / "linked.ico") + "' '" + (folder / "linked.bmp") + "'")),
              0);
    const std::string trace = qvtest::ReadFileText(log);
    EXPECT_NE(trace.find("linked.bmp"), std::string::npos) << "the trace shows no file opened";
    EXPECT_EQ(trace.find("named-profile.icc"), std::string::npos) << trace;
}

// The window's way knows no profiles: on white the icon is the one made with
// colour management off, and shows the stored colours; so does the own way
// with --no-color-management.
TEST(ColourProfiles, OnWhiteAndSwitchedOffKeepStoredColours)
{
    QV_SKIP_WITHOUT_REFERENCES();
    const qvtest::TempFolder folder("qv-colour");
    const Rgba stored = Fixture(folder, "swapped.png", "png", "32 32 RGB --unused --profile " + kSwapped);
    ASSERT_EQ(stored.width, 32);
    const Bytes picture = qvtest::ReadFileBytes(folder / "swapped.png");
    const std::vector<std::string> nearest = {"-s", "32", "-f", "nearest"};
    const clitest::IconBytes onWhite = clitest::IconOf(folder, "a.png", picture, Joined(nearest, {"-b", "white"}));
    const clitest::IconBytes onWhiteOff =
        clitest::IconOf(folder, "b.png", picture, Joined(nearest, {"-b", "white", "--no-color-management"}));
    ASSERT_FALSE(onWhite.empty());
    EXPECT_EQ(onWhite, onWhiteOff);
    const clitest::IconBytes ownOff =
        clitest::IconOf(folder, "c.png", picture, Joined(nearest, {"-b", "none", "--no-color-management"}));
    for (const clitest::IconBytes* icon : {&onWhite, &ownOff}) {
        QV_RGBA_IMAGES_OR_SKIP(images, folder, *icon);
        EXPECT_EQ(Compare(images[0], stored, 0, 0).colour, 0);
    }
}

// A profile that cannot be used (bytes that are no profile; a CMYK profile
// on RGB pixels) leaves the stored colours and says so in exactly one line,
// with -q too, the exit status 0; in a batch only that picture's line.
TEST(ColourProfiles, UnusableProfileWarnsInOneLineAndKeepsStoredColours)
{
    QV_SKIP_WITHOUT_REFERENCES();
    const qvtest::TempFolder folder("qv-colour");
    const struct {
        const char* name;
        std::string how;
    } cases[] = {
        {"garbage.png", "32 32 RGBA --garbage"},
        {"cmyk.png", "32 32 RGB --unused --profile " + kCmyk},
    };
    const Rgba good = Fixture(folder, "good.png", "png", "32 32 RGB --profile " + kAdobeRgb);
    ASSERT_EQ(good.width, 32);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Rgba stored = Fixture(folder, c.name, "png", c.how);
        ASSERT_EQ(stored.width, 32);
        const std::string picture = folder / c.name;
        const std::regex warning("qvtarvel-convert: " + picture + ": colour profile ignored: \\S.*");
        for (const bool quiet : {false, true}) {
            const std::string icon = folder / "one.ico";
            std::vector<std::string> arguments = {"-s", "32", "-f", "nearest", "-b", "none", "-o", icon, picture};
            if (quiet)
                arguments.insert(arguments.begin(), "-q");
            const clitest::ProgramRun run = clitest::RunConverter(arguments);
            EXPECT_EQ(run.exitCode, 0) << run.err;
            const std::vector<std::string> lines = clitest::Lines(run.err + run.out);
            ASSERT_EQ(lines.size(), 1u) << run.err << run.out;
            EXPECT_TRUE(std::regex_match(lines[0], warning)) << lines[0];
            QV_RGBA_IMAGES_OR_SKIP(images, folder, qvtest::ReadFileBytes(icon));
            const Difference difference = Compare(images[0], stored, 0, 0);
            EXPECT_EQ(difference.colour, 0);
            EXPECT_EQ(difference.alpha, 0);
        }
        const clitest::ProgramRun batch = clitest::RunConverter(
            {"-q", "-s", "32", "-b", "none", "-d", folder / "batch", folder / "good.png", picture});
        EXPECT_EQ(batch.exitCode, 0) << batch.err;
        const std::vector<std::string> lines = clitest::Lines(batch.err + batch.out);
        ASSERT_EQ(lines.size(), 1u) << batch.err << batch.out;
        EXPECT_TRUE(std::regex_match(lines[0], warning)) << lines[0];
    }
}

// All eight EXIF orientations of a picture wider than tall, with distinct
// quadrants, in both ways, pixel for pixel against Pillow's exif_transpose:
// the sides swap for 5 to 8, and the fitted picture sits centred.
TEST(PngOrientation, EveryOrientationAsPillowTurnsIt)
{
    QV_SKIP_WITHOUT_REFERENCES();
    const qvtest::TempFolder folder("qv-colour");
    for (int orientation = 1; orientation <= 8; ++orientation) {
        SCOPED_TRACE("orientation " + std::to_string(orientation));
        const std::string name = "turned-" + std::to_string(orientation) + ".png";
        const Rgba reference = Fixture(folder, name, "png", "24 16 RGB --orientation " + std::to_string(orientation));
        const bool swapped = orientation >= 5;
        ASSERT_EQ(reference.width, swapped ? 16 : 24);
        ASSERT_EQ(reference.height, swapped ? 24 : 16);
        const int left = swapped ? 4 : 0;
        const int top = swapped ? 0 : 4;
        for (const char* background : {"none", "white"}) {
            SCOPED_TRACE(background);
            const clitest::IconBytes icon =
                clitest::IconOf(folder, std::string(background) + "-" + name, qvtest::ReadFileBytes(folder / name),
                                {"-s", "24", "-f", "nearest", "-b", background});
            QV_RGBA_IMAGES_OR_SKIP(images, folder, icon);
            const Difference difference = Compare(images[0], reference, left, top);
            EXPECT_EQ(difference.colour, 0);
            EXPECT_EQ(difference.alpha, 0);
        }
    }
}

} // namespace
