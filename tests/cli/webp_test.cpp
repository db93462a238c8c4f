// WebP pictures through the built converter and its WebP module, made by
// libwebp's own tools (cwebp, img2webp, gif2webp) and checked against other
// decoders of the same files: at the picture's own size the icon holds
// exactly dwebp's pixels (an animation's first frame: Pillow's, placed on a
// transparent canvas); a large picture, decoded by libwebp's scaling to a
// working size, comes close to Pillow's full decoding shrunk with Lanczos; a
// file cut short keeps its rows and says so in one line; a damaged one fails
// in one line.

#include "tests/cli/icon_run.h"
#include "tests/cli/program_run.h"
#include "tests/support/file_contents.h"
#include "tests/support/pam_image.h"
#include "tests/support/pil_reference.h"
#include "tests/support/public_testdata.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;
using qvtest::PilImage;
using qvtest::ReadPam;
using qvtest::Rgba;

using clitest::Shell;

bool Have(const std::string& tools)
{
    return Shell("for t in " + tools + "; do command -v $t >/dev/null 2>&1 || exit 1; done") == 0;
}

const char kTools[] = "cwebp dwebp img2webp gif2webp webpmux convert";
const char kPython[] = "/usr/bin/python3";

// dwebp's decoding of `webp`.
Rgba Dwebp(const qvtest::TempFolder& folder, const std::string& webp)
{
    const std::string pam = folder / "dwebp.pam";
    EXPECT_EQ(Shell("dwebp -quiet -pam '" + webp + "' -o '" + pam + "'"), 0);
    return ReadPam(pam);
}

// Pillow's decoding of `webp` (the first frame of an animation), resized to
// width x height with Lanczos when they are given.
Rgba Pillow(const qvtest::TempFolder& folder, const std::string& webp, int width = 0, int height = 0)
{
    const std::string pam = folder / "pillow.pam";
    std::string command = std::string(kPython) + " '" QV_SOURCE_DIR "/tests/cli/webp_reference.py' '" + webp +
                          "' '" + pam + "'";
    if (width > 0)
        command += " " + std::to_string(width) + " " + std::to_string(height);
    EXPECT_EQ(Shell(command + " >/dev/null"), 0);
    return ReadPam(pam);
}

struct Difference {
    double mean = 0;
    int largest = 0;
};

// How the colours of pixels are compared: straight, where the reference is
// not fully transparent (alpha everywhere), or premultiplied by alpha, where
// the colour of a nearly transparent pixel, which filters make up, weighs
// nothing.
enum class Colours { Straight, Premultiplied };

// How far the icon image's pixels from (0, top) are from `reference`; every
// icon pixel above or below it must be fully transparent (alpha counted).
Difference Compare(const PilImage& icon, const Rgba& reference, int top, Colours colours = Colours::Straight)
{
    Difference difference;
    long long sum = 0;
    long long count = 0;
    const bool premultiplied = colours == Colours::Premultiplied;
    auto value = [premultiplied](const std::uint8_t* pixel, int channel) {
        return premultiplied && channel < 3 ? (pixel[channel] * pixel[3] + 127) / 255 : int(pixel[channel]);
    };
    for (int y = 0; y < icon.height; ++y)
        for (int x = 0; x < icon.width; ++x) {
            const std::uint8_t* ours = icon.pixels.data() + (std::size_t(y) * icon.width + x) * 4;
            const bool inside = y >= top && y < top + reference.height && x < reference.width;
            const std::uint8_t none[4] = {0, 0, 0, 0};
            const std::uint8_t* theirs = inside ? reference.At(x, y - top) : none;
            for (int channel = theirs[3] == 0 && !premultiplied ? 3 : 0; channel < 4; ++channel) {
                const int d = std::abs(value(ours, channel) - value(theirs, channel));
                difference.largest = std::max(difference.largest, d);
                sum += d;
                ++count;
            }
        }
    difference.mean = count > 0 ? double(sum) / double(count) : 0;
    return difference;
}

// `text` as a regular expression matching only itself.
std::string Literal(const std::string& text)
{
    return std::regex_replace(text, std::regex(R"([.^$|()\[\]{}*+?\\])"), R"(\$&)");
}

std::filesystem::path PublicPng(const std::string& name)
{
    return qvtest::PublicFolder("png") / name;
}

#define QV_SKIP_WITHOUT_TOOLS()                                                                                \
    if (!Have(kTools))                                                                                         \
        GTEST_SKIP() << "needs libwebp's tools and ImageMagick: " << kTools;                                  \
    if (!std::filesystem::exists(PublicPng("kodim23.png")))                                                   \
        GTEST_SKIP() << "no public PNG test data under " << qvtest::PublicFolder("png")

// Pillow's images of the icon, or a skip when Pillow is not there.
#define QV_IMAGES_OR_SKIP(images, folder, icon)                                                                \
    const std::vector<PilImage> images = clitest::ImagesByPil(folder, icon);                                  \
    ASSERT_FALSE(images.empty());                                                                              \
    if (images.front().status == PilImage::Status::Unavailable)                                                \
        GTEST_SKIP() << images.front().message;

// Each picture is its size already, so nearest-pixel fitting leaves its
// pixels as decoded: the icon must hold the reference decoder's exactly.
TEST(WebpIcons, PictureAtItsOwnSizeIsTheReferenceDecodersPixels)
{
    QV_SKIP_WITHOUT_TOOLS();
    const qvtest::TempFolder folder("qv-webp");
    const std::string photo = PublicPng("kodim23.png").string();
    const std::string alpha = PublicPng("pngsuite/basn6a08.png").string();
    // A small photo, two frames of other content, and a GIF animation whose
    // first frame is smaller than the canvas and offset.
    ASSERT_EQ(Shell("cd '" + folder.path().string() + "' && convert '" + photo +
                    "' -resize '64x40!' small.png && convert -size 64x40 gradient:blue-yellow second.png && "
                    "convert -dispose none -delay 10 \\( -size 20x12 xc:blue -repage 64x40+30+20 \\) "
                    "\\( -size 64x40 xc:orange -repage 64x40+0+0 \\) -loop 0 offset.gif"),
              0);
    const struct {
        const char* name;
        std::string make; // writes the file NAME in the folder
        bool animated;    // compared with Pillow's first frame, not dwebp's picture
        int size;
        int top; // of the fitted picture in the icon image
    } cases[] = {
        {"lossy.webp", "cwebp -quiet -q 80 small.png -o lossy.webp", false, 64, 12},
        {"lossless.webp", "cwebp -quiet -lossless small.png -o lossless.webp", false, 64, 12},
        {"alpha.webp", "cwebp -quiet -q 80 -alpha_q 100 '" + alpha + "' -o alpha.webp", false, 32, 0},
        {"alpha-lossless.webp", "cwebp -quiet -lossless '" + alpha + "' -o alpha-lossless.webp", false, 32, 0},
        {"frames.webp", "img2webp -lossy small.png -lossless second.png -o frames.webp >/dev/null 2>&1", true, 64, 12},
        {"second-first.webp", "img2webp -lossless second.png -lossy small.png -o second-first.webp >/dev/null 2>&1",
         true, 64, 12},
        {"offset.webp", "gif2webp -quiet offset.gif -o offset.webp", true, 64, 12},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(Shell("cd '" + folder.path().string() + "' && " + c.make), 0);
        const std::string file = folder / c.name;
        const Rgba reference = c.animated ? Pillow(folder, file) : Dwebp(folder, file);
        ASSERT_GT(reference.width, 0) << "the reference decoder read nothing";
        const clitest::IconBytes icon = clitest::IconOf(
            folder, std::string("copy-") + c.name, qvtest::ReadFileBytes(file),
            {"-s", std::to_string(c.size), "--filter", "nearest", "-b", "none"});
        QV_IMAGES_OR_SKIP(images, folder, icon);
        ASSERT_EQ(images.size(), 1u);
        ASSERT_EQ(images[0].channels, 4);
        EXPECT_EQ(Compare(images[0], reference, c.top).largest, 0);
    }
}

// The offset first frame leaves the rest of the canvas transparent, and the
// second frame, which covers it, shows nowhere.
TEST(WebpIcons, OffsetFirstFrameIsPlacedOnATransparentCanvas)
{
    QV_SKIP_WITHOUT_TOOLS();
    const qvtest::TempFolder folder("qv-webp");
    ASSERT_EQ(Shell("cd '" + folder.path().string() +
                    "' && convert -dispose none -delay 10 \\( -size 20x12 xc:blue -repage 64x40+30+20 \\) "
                    "\\( -size 64x40 xc:orange -repage 64x40+0+0 \\) -loop 0 offset.gif && "
                    "gif2webp -quiet offset.gif -o offset.webp"),
              0);
    const clitest::IconBytes icon =
        clitest::IconOf(folder, "offset.webp", qvtest::ReadFileBytes(folder / "offset.webp"),
                        {"-s", "64", "--filter", "nearest", "-b", "none"});
    QV_IMAGES_OR_SKIP(images, folder, icon);
    ASSERT_EQ(images.size(), 1u);
    const PilImage& image = images[0];
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            const bool frame = x >= 30 && x < 50 && y >= 12 + 20 && y < 12 + 32;
            ASSERT_EQ(image.AlphaAt(x, y), frame ? 255 : 0) << x << ", " << y;
            if (frame) {
                ASSERT_EQ(image.ColorAt(x, y), 0xFF0000u) << x << ", " << y; // blue, as 0x00BBGGRR
            }
        }
}

// A picture far larger than the icon is decoded through libwebp's scaling
// straight to three times the fitted size, then scaled as any picture: close
// to Pillow's whole decoding shrunk by Lanczos, though not equal (two filters
// in a row, libwebp's area averaging then ours). An animation's offset first
// frame is scaled by the same factors and placed at its scaled offset. A
// picture stored on its side, with EXIF orientation 6, is decoded to the
// working size as stored and turned after: close to Pillow's decoding turned
// by exif_transpose, then shrunk.
// Measured (colours premultiplied): mean 0.17 and largest 4 for the still picture,
// mean 0.10 and largest 5 for the animation, mean 0.17 and largest 4 for the
// turned picture (unturned, it is 30 off on average). The bounds leave room
// for other versions of the tools making the files, and still catch a frame
// misplaced by one pixel of the size decoded, stretched, or with its alpha
// premultiplied.
TEST(WebpIcons, LargePictureScaledWhileDecodedIsCloseToPillowsLanczos)
{
    QV_SKIP_WITHOUT_TOOLS();
    const qvtest::TempFolder folder("qv-webp");
    const std::string photo = PublicPng("kodim23.png").string();
    ASSERT_EQ(Shell("cd '" + folder.path().string() + "' && convert '" + photo +
                    "' -resize '2000x1500!' large.png && cwebp -quiet -q 80 large.png -o large.webp && "
                    "convert -dispose none -delay 10 \\( '" + photo + "' -resize '600x400!' -repage 1200x800+300+200 "
                    "\\) \\( -size 1200x800 gradient:red-blue -repage 1200x800+0+0 \\) -loop 0 frames.gif && "
                    "gif2webp -quiet -lossy frames.gif -o frames.webp && "
                    "convert '" + photo + "' -resize '2000x1500!' -rotate -90 tall.png && "
                    "cwebp -quiet -q 80 tall.png -o tall.webp"),
              0);
    // Orientation 6: shown turned a quarter clockwise, so stored turned back.
    const Bytes exif = {'M', 'M', 0, 42, 0, 0, 0, 8, 0, 1, 0x01, 0x12, 0, 3, 0, 0, 0, 1, 0, 6, 0, 0, 0, 0, 0, 0};
    ASSERT_EQ(Shell("webpmux -set exif '" + folder.WriteFile("exif", exif) + "' '" + (folder / "tall.webp") +
                    "' -o '" + (folder / "turned.webp") + "' >/dev/null 2>&1"),
              0);
    const struct {
        const char* name;
        int fittedHeight;
        double mean;
        int largest;
    } cases[] = {{"large.webp", 36, 1.0, 16}, {"frames.webp", 32, 1.0, 16}, {"turned.webp", 36, 1.0, 16}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Rgba reference = Pillow(folder, folder / c.name, 48, c.fittedHeight);
        ASSERT_EQ(reference.width, 48);
        const clitest::IconBytes icon = clitest::IconOf(folder, std::string("copy-") + c.name,
                                                        qvtest::ReadFileBytes(folder / c.name), {"-s", "48", "-b", "none"});
        QV_IMAGES_OR_SKIP(images, folder, icon);
        ASSERT_EQ(images.size(), 1u);
        const Difference difference =
            Compare(images[0], reference, (48 - c.fittedHeight) / 2, Colours::Premultiplied);
        EXPECT_LE(difference.mean, c.mean) << "largest " << difference.largest;
        EXPECT_LE(difference.largest, c.largest) << "mean " << difference.mean;
    }
}

// A file cut short keeps the rows it has and says what it lacks in one line,
// with -q too, exit status 0, whether it is decoded at its own size or scaled;
// a file cut in its header, one too large, or one with damaged data fails in
// one line.
TEST(WebpIcons, CutShortAndDamagedFiles)
{
    QV_SKIP_WITHOUT_TOOLS();
    const qvtest::TempFolder folder("qv-webp");
    ASSERT_EQ(Shell("cd '" + folder.path().string() + "' && convert '" + PublicPng("kodim23.png").string() +
                    "' -resize '1024x682!' large.png && cwebp -quiet -q 80 large.png -o lossy.webp && "
                    "convert large.png -resize 256x171 small.png && cwebp -quiet -lossless small.png -o lossless.webp"),
              0);
    const Bytes lossy = qvtest::ReadFileBytes(folder / "lossy.webp");
    const Bytes lossless = qvtest::ReadFileBytes(folder / "lossless.webp");
    ASSERT_GT(lossy.size(), 1000u);
    auto first = [](const Bytes& bytes, std::size_t count) { return Bytes(bytes.begin(), bytes.begin() + count); };
    // Lossy data has little redundancy to find damage by; lossless codes do.
    Bytes damaged = lossless;
    for (std::size_t i = 200; i < 2000; ++i)
        damaged[i] = static_cast<std::uint8_t>(damaged[i] * 37 + 11);
    // A lossless header of 16384 x 16384 pixels, twice what a picture may have.
    const Bytes huge = {'R', 'I', 'F', 'F', 36, 0, 0, 0, 'W', 'E', 'B', 'P', 'V', 'P', '8', 'L', 24, 0, 0, 0,
                        0x2f, 0xff, 0xff, 0xff, 0x0f, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    // Rows counted in the picture's own, whatever size it is decoded at.
    const std::string cut = R"(qvtarvel-convert: NAME: cut short: [1-9]\d* of 682 rows missing)";
    const std::string cutLossless = R"(qvtarvel-convert: NAME: cut short: [1-9]\d* of 171 rows missing)";
    const std::string cannot = "qvtarvel-convert: NAME: cannot be read as a WebP picture: ";
    // Regular expressions, NAME standing for the file's path.
    const struct {
        const char* name;
        Bytes bytes;
        std::vector<std::string> arguments;
        int exitCode;
        std::string line;
    } cases[] = {
        {"half.webp", first(lossy, lossy.size() / 2), {"-s", "48"}, 0, cut},
        {"half-quiet.webp", first(lossy, lossy.size() / 2), {"-q", "-s", "48"}, 0, cut},
        {"half-own-size.webp", first(lossy, lossy.size() / 2), {"-q", "-s", "256", "--trim"}, 0, cut},
        {"half-lossless.webp", first(lossless, lossless.size() / 2), {"-q", "-s", "256"}, 0, cutLossless},
        {"header.webp", first(lossy, 20), {"-s", "48"}, 1, Literal(cannot + "its header is cut short")},
        {"huge.webp", huge, {"-s", "48"}, 1,
         Literal(cannot + "it is 16384 x 16384 pixels, more than the 2^27 a picture may have")},
        {"damaged.webp", damaged, {"-s", "48"}, 1, Literal(cannot + "its data is damaged (bitstream error)")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = folder.WriteFile(c.name, c.bytes);
        std::vector<std::string> arguments = c.arguments;
        arguments.insert(arguments.end(), {"-o", folder / (std::string(c.name) + ".ico"), path});
        const clitest::ProgramRun run = clitest::RunConverter(arguments);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
        const std::vector<std::string> lines = clitest::Lines(run.err);
        const std::string expected = std::regex_replace(c.line, std::regex("NAME"), Literal(path));
        ASSERT_FALSE(lines.empty());
        EXPECT_TRUE(std::regex_match(lines[0], std::regex(expected))) << lines[0];
        EXPECT_EQ(lines.size(), c.exitCode == 0 ? 1u : 2u) << run.err; // a failure adds the count of failed pictures
    }
}

// The rows a cut-short file has are the whole file's rows; the rest is transparent.
TEST(WebpIcons, CutShortPictureKeepsTheRowsItHas)
{
    QV_SKIP_WITHOUT_TOOLS();
    const qvtest::TempFolder folder("qv-webp");
    ASSERT_EQ(Shell("cd '" + folder.path().string() + "' && convert '" + PublicPng("kodim23.png").string() +
                    "' -resize '256x160!' small.png && cwebp -quiet -q 90 small.png -o whole.webp"),
              0);
    const Bytes whole = qvtest::ReadFileBytes(folder / "whole.webp");
    const std::vector<std::string> arguments = {"-s", "256", "--filter", "nearest", "-b", "none"};
    const clitest::IconBytes wholeIcon = clitest::IconOf(folder, "whole.webp", whole, arguments);
    const clitest::IconBytes cutIcon =
        clitest::IconOf(folder, "cut.webp", Bytes(whole.begin(), whole.begin() + whole.size() / 2), arguments);
    QV_IMAGES_OR_SKIP(wholeImages, folder, wholeIcon);
    QV_IMAGES_OR_SKIP(cutImages, folder, cutIcon);
    ASSERT_EQ(wholeImages.size(), 1u);
    ASSERT_EQ(cutImages.size(), 1u);
    const PilImage& full = wholeImages[0];
    const PilImage& cut = cutImages[0];
    const int top = (256 - 160) / 2;
    // The first rows, decoded before the data ended, and the last, never decoded.
    for (int y = top; y < top + 16; ++y)
        for (int x = 0; x < 256; ++x) {
            ASSERT_EQ(cut.ColorAt(x, y), full.ColorAt(x, y)) << x << ", " << y;
            ASSERT_EQ(cut.AlphaAt(x, y), 255) << x << ", " << y;
        }
    for (int x = 0; x < 256; ++x)
        ASSERT_EQ(cut.AlphaAt(x, top + 159), 0) << x;
}

} // namespace
