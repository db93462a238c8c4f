// Colour profiles and orientation of WebP and TIFF pictures, which the
// picture modules hand on to the converter, checked against Pillow: pictures
// made by module_facts_fixtures.py, which also writes Pillow's view of each
// (ImageCms to sRGB, perceptual, then ImageOps.exif_transpose); the icons
// read back by Pillow.
//
// Bounds: at the picture's own size with -f nearest the icon's colours are
// within 6 levels of Pillow's (lcms2 both, but our transform and Pillow's may
// round or cache differently) and alpha is exact; a turned picture, lossless,
// is exact.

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

const char kFixtures[] = "/usr/bin/python3 '" QV_SOURCE_DIR "/tests/cli/module_facts_fixtures.py'";

// Writes the picture `name` (its extension: webp or tiff) into `folder`
// with the fixtures script (`how`: size, mode and options) and returns
// Pillow's view of it.
Rgba Fixture(const qvtest::TempFolder& folder, const std::string& name, const std::string& how)
{
    const std::string kind = name.ends_with(".webp") ? "webp" : "tiff";
    const std::string reference = folder / (name + ".pam");
    EXPECT_EQ(Shell(std::string(kFixtures) + " " + kind + " '" + (folder / name) + "' '" + reference + "' " + how +
                    " >/dev/null"),
              0)
        << name << ": " << how;
    return qvtest::ReadPam(reference);
}

bool HaveReferences()
{
    return Shell("/usr/bin/python3 -c 'from PIL import ImageCms, features; "
                 "import sys; sys.exit(not features.check(\"webp\"))' >/dev/null 2>&1") == 0 &&
           std::filesystem::exists(kAdobeRgb) && std::filesystem::exists(kSwapped) &&
           std::filesystem::exists(kGrey) && std::filesystem::exists(kCmyk);
}

#define QV_SKIP_WITHOUT_REFERENCES()                                                                           \
    if (!HaveReferences())                                                                                     \
        GTEST_SKIP() << "needs Pillow with ImageCms and WebP, colord-data's profiles under " << kColord         \
                     << " and Ghostscript's under " << kGhostscript

// An EXIF block of one orientation tag, big-endian, as a WebP EXIF chunk
// holds it; with the "Exif\0\0" a JPEG's APP1 puts first when `prefixed`
// (some writers copy it into the chunk).
Bytes ExifOrientation(int orientation, bool prefixed)
{
    Bytes exif = {'M', 'M', 0, 42, 0, 0, 0, 8, 0, 1, 0x01, 0x12, 0, 3, 0, 0, 0, 1,
                  0, static_cast<std::uint8_t>(orientation), 0, 0, 0, 0, 0, 0};
    if (prefixed)
        exif.insert(exif.begin(), {'E', 'x', 'i', 'f', 0, 0});
    return exif;
}

// All eight orientations of a picture wider than tall, with distinct
// quadrants, in both ways, pixel for pixel against Pillow's turn: the sides
// swap for 5 to 8, and the fitted picture sits centred. WebP lossless (its
// EXIF chunk as Pillow writes it, and one with the "Exif\0\0" prefix put in
// by webpmux); TIFF in strips and in tiles, whose rows libtiff must hand on
// as stored for the converter to turn.
TEST(ModuleOrientation, EveryOrientationAsPillowTurnsIt)
{
    QV_SKIP_WITHOUT_REFERENCES();
    const qvtest::TempFolder folder("qv-module-facts");
    const bool haveWebpmux = Shell("command -v webpmux >/dev/null 2>&1") == 0;
    const bool haveTiffcp = Shell("command -v tiffcp >/dev/null 2>&1") == 0;
    if (!haveWebpmux || !haveTiffcp)
        GTEST_SKIP() << "needs webpmux (libwebp's tools) and tiffcp (libtiff-tools)";
    // The same pixels as every turned WebP, its orientation put in afterwards.
    ASSERT_GT(Fixture(folder, "plain.webp", "24 16 RGB").width, 0);
    for (int orientation = 1; orientation <= 8; ++orientation) {
        const std::string number = std::to_string(orientation);
        SCOPED_TRACE("orientation " + number);
        const std::string webp = "turned-" + number + ".webp";
        const std::string tiff = "turned-" + number + ".tiff";
        const Rgba webpReference = Fixture(folder, webp, "24 16 RGB --orientation " + number);
        const Rgba tiffReference = Fixture(folder, tiff, "24 16 RGB --orientation " + number);
        const std::string exif = folder.WriteFile("exif-" + number, ExifOrientation(orientation, true));
        ASSERT_EQ(Shell("webpmux -set exif '" + exif + "' '" + (folder / "plain.webp") + "' -o '" +
                        (folder / ("prefixed-" + webp)) + "' >/dev/null 2>&1"),
                  0);
        ASSERT_EQ(Shell("tiffcp -t -w 16 -l 16 '" + (folder / tiff) + "' '" + (folder / ("tiles-" + tiff)) + "'"), 0);
        const struct {
            std::string name;
            const Rgba& reference;
        } files[] = {{webp, webpReference}, {"prefixed-" + webp, webpReference}, {tiff, tiffReference},
                     {"tiles-" + tiff, tiffReference}};
        for (const auto& file : files) {
            SCOPED_TRACE(file.name);
            const bool swapped = orientation >= 5;
            ASSERT_EQ(file.reference.width, swapped ? 16 : 24);
            ASSERT_EQ(file.reference.height, swapped ? 24 : 16);
            for (const char* background : {"none", "white"}) {
                SCOPED_TRACE(background);
                const clitest::IconBytes icon = clitest::IconOf(
                    folder, std::string(background) + "-" + file.name, qvtest::ReadFileBytes(folder / file.name),
                    {"-s", "24", "-f", "nearest", "-b", background});
                QV_RGBA_IMAGES_OR_SKIP(images, folder, icon);
                const Difference difference = Compare(images[0], file.reference, swapped ? 4 : 0, swapped ? 0 : 4);
                EXPECT_EQ(difference.colour, 0);
                EXPECT_EQ(difference.alpha, 0);
            }
        }
    }
}

// Each picture is the icon's size, so nearest fitting leaves its pixels as
// converted: a profile that changes little (Adobe RGB) and one that changes
// much (red and green swapped), alpha kept exactly; a profile and an
// orientation together, in a still picture (one made by cwebp from a JPEG
// too) and in an animation; a grey TIFF with a grey profile.
TEST(ModuleColourProfiles, ColoursAreConvertedAsPillowConvertsThem)
{
    QV_SKIP_WITHOUT_REFERENCES();
    if (Shell("command -v cwebp >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "needs cwebp (libwebp's tools)";
    const qvtest::TempFolder folder("qv-module-facts");
    const struct {
        std::string name;
        std::string how;
        int left;
        int top;
    } cases[] = {
        {"adobe.webp", "32 32 RGBA --profile " + kAdobeRgb, 0, 0},
        {"swapped.webp", "32 32 RGBA --profile " + kSwapped, 0, 0},
        {"swapped-lossy.webp", "32 32 RGB --lossy --profile " + kSwapped, 0, 0},
        {"turned-swapped.webp", "32 24 RGBA --orientation 6 --profile " + kSwapped, 4, 0},
        // libwebp's own writer, from a camera's JPEG.
        {"cwebp.webp", "32 24 RGB --cwebp --orientation 6 --profile " + kSwapped, 4, 0},
        // An animation's profile and orientation are the whole file's, its first frame's too.
        {"animated.webp", "32 24 RGBA --frames --orientation 6 --profile " + kSwapped, 4, 0},
        {"adobe.tiff", "32 32 RGBA --profile " + kAdobeRgb, 0, 0},
        {"swapped.tiff", "32 32 RGBA --profile " + kSwapped, 0, 0},
        {"adobe-rgb.tiff", "32 32 RGB --profile " + kAdobeRgb, 0, 0},
        {"turned-swapped.tiff", "32 24 RGBA --orientation 8 --profile " + kSwapped, 4, 0},
        // Grey pixels, which libtiff hands on as RGB, with a grey profile.
        {"grey.tiff", "32 32 L --profile " + kGrey, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Rgba reference = Fixture(folder, c.name, c.how);
        ASSERT_GT(reference.width, 0);
        const clitest::IconBytes icon = clitest::IconOf(folder, "copy-" + c.name,
                                                        qvtest::ReadFileBytes(folder / c.name),
                                                        {"-s", "32", "-f", "nearest", "-b", "none"});
        QV_RGBA_IMAGES_OR_SKIP(images, folder, icon);
        // A TIFF's colours compared premultiplied: libtiff premultiplies unassociated
        // alpha, which keeps little of the colour under a low alpha, and a profile's
        // steep curve near black magnifies that little.
        const Difference difference = Compare(images[0], reference, c.left, c.top, c.name.ends_with(".tiff"));
        EXPECT_LE(difference.colour, 6);
        EXPECT_EQ(difference.alpha, 0);
    }
}

// The window's way knows no profiles, and --no-color-management switches
// them off in the own way: both show the stored colours.
TEST(ModuleColourProfiles, OnWhiteAndSwitchedOffKeepStoredColours)
{
    QV_SKIP_WITHOUT_REFERENCES();
    const qvtest::TempFolder folder("qv-module-facts");
    for (const std::string name : {"swapped.webp", "swapped.tiff"}) {
        SCOPED_TRACE(name);
        const Rgba stored = Fixture(folder, name, "32 32 RGB --unused --profile " + kSwapped);
        ASSERT_EQ(stored.width, 32);
        const Bytes picture = qvtest::ReadFileBytes(folder / name);
        for (const std::vector<std::string>& way : {std::vector<std::string>{"-b", "white"},
                                                     std::vector<std::string>{"-b", "none", "--no-color-management"}}) {
            SCOPED_TRACE(way.back());
            std::vector<std::string> arguments = {"-s", "32", "-f", "nearest"};
            arguments.insert(arguments.end(), way.begin(), way.end());
            const clitest::IconBytes icon = clitest::IconOf(folder, way.back() + "-" + name, picture, arguments);
            QV_RGBA_IMAGES_OR_SKIP(images, folder, icon);
            const Difference difference = Compare(images[0], stored, 0, 0);
            EXPECT_EQ(difference.colour, 0);
            EXPECT_EQ(difference.alpha, 0);
        }
    }
}

// Runs the converter on `picture` to a 32-pixel icon, nearest, the own way
// (and quietly when `quiet`): the one line it must write on its error output
// matching `line`, exit status 0, the icon's colours `stored` within `tolerance`.
void ExpectOneLineAndColours(const qvtest::TempFolder& folder, const std::string& picture, const std::regex& line,
                             const Rgba& stored, int tolerance)
{
    for (const bool quiet : {false, true}) {
        SCOPED_TRACE(quiet ? "-q" : "not quiet");
        const std::string icon = folder / "one.ico";
        std::vector<std::string> arguments = {"-s", "32", "-f", "nearest", "-b", "none", "-o", icon, picture};
        if (quiet)
            arguments.insert(arguments.begin(), "-q");
        const clitest::ProgramRun run = clitest::RunConverter(arguments);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        const std::vector<std::string> lines = clitest::Lines(run.err + run.out);
        ASSERT_EQ(lines.size(), 1u) << run.err << run.out;
        EXPECT_TRUE(std::regex_match(lines[0], line)) << lines[0];
        QV_RGBA_IMAGES_OR_SKIP(images, folder, qvtest::ReadFileBytes(icon));
        const Difference difference = Compare(images[0], stored, 0, 0, picture.ends_with(".tiff"));
        EXPECT_LE(difference.colour, tolerance);
        EXPECT_EQ(difference.alpha, 0);
    }
}

// Bytes that are no profile in the WebP ICCP chunk or the TIFF profile tag:
// the stored colours, one line, with -q too, exit status 0.
TEST(ModuleColourProfiles, DamagedProfileWarnsInOneLineAndKeepsStoredColours)
{
    QV_SKIP_WITHOUT_REFERENCES();
    const qvtest::TempFolder folder("qv-module-facts");
    for (const std::string name : {"garbage.webp", "garbage.tiff"}) {
        SCOPED_TRACE(name);
        const Rgba stored = Fixture(folder, name, "32 32 RGBA --garbage");
        ASSERT_EQ(stored.width, 32);
        const std::string picture = folder / name;
        ExpectOneLineAndColours(folder, picture,
                                std::regex("qvtarvel-convert: " + picture + ": colour profile ignored: \\S.*"), stored,
                                0);
    }
}

// A CMYK TIFF with a CMYK profile: libtiff's RGBA interface hands on RGB
// made from the CMYK samples as (255 - c) * (255 - k) / 255, so the profile
// finds no CMYK pixels to convert. The converter says it left the profile
// unused, and the colours are those plain ones, as Pillow's own conversion
// to RGB makes them (rounded apart by one).
TEST(ModuleColourProfiles, TiffCmykProfileIsLeftUnusedWithOneLine)
{
    QV_SKIP_WITHOUT_REFERENCES();
    const qvtest::TempFolder folder("qv-module-facts");
    const Rgba plain = Fixture(folder, "cmyk.tiff", "32 32 CMYK --unused --profile " + kCmyk);
    ASSERT_EQ(plain.width, 32);
    const std::string picture = folder / "cmyk.tiff";
    ExpectOneLineAndColours(folder, picture,
                            std::regex("qvtarvel-convert: " + picture +
                                       ": colour profile ignored: it is a CMYK profile, and the picture is decoded as RGB"),
                            plain, 1);
}

} // namespace
