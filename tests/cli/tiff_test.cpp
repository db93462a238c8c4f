// TIFF pictures through the built converter and its TIFF module: each kind
// libtiff's RGBA interface converts (compressions, strips and tiles, 16-bit,
// grey, palette, bilevel, CMYK, alpha of both kinds, either byte order) gives
// an icon whose pixels are Pillow's decode of the same file (16-bit grey with
// alpha, which Pillow cannot read, ImageMagick's); a picture with an
// orientation tag comes turned as Pillow's exif_transpose turns it; colour
// under unassociated alpha comes back as stored wherever alpha leaves it
// recoverable; libtiff's warnings never reach the terminal, and a broken, cut
// or oversized file fails in one line.

#include "tests/cli/icon_run.h"
#include "tests/cli/program_run.h"
#include "tests/support/file_contents.h"
#include "tests/support/pil_reference.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;
using qvtest::PilImage;

using clitest::Shell;

bool HaveTools()
{
    return Shell("command -v convert >/dev/null 2>&1 && command -v tiffcp >/dev/null 2>&1 && "
                 "command -v tiffset >/dev/null 2>&1") == 0;
}

// The pictures of tiff_fixtures.py in `folder`; false when Pillow is missing.
bool WriteFixtures(const qvtest::TempFolder& folder)
{
    return Shell(std::string("/usr/bin/python3 '") + QV_SOURCE_DIR + "/tests/cli/tiff_fixtures.py' '" +
                 folder.path().string() + "' >/dev/null 2>&1") == 0;
}

#define QV_FIXTURES_OR_SKIP(folder)                                                                               \
    if (!HaveTools())                                                                                             \
        GTEST_SKIP() << "ImageMagick's convert or libtiff-tools is not installed";                              \
    if (!WriteFixtures(folder))                                                                                   \
        GTEST_SKIP() << "Pillow cannot write the fixtures";

// The icon of `tif` at its own 48 or 256 pixels, nearest filter, the picture's
// own transparency, read back by Pillow; a test failure and no image when the
// converter or Pillow fails.
PilImage IconImage(const qvtest::TempFolder& folder, const std::string& tif, int size)
{
    const std::string icon = tif + ".ico";
    const clitest::ProgramRun run = clitest::RunConverter(
        {"-q", "-s", std::to_string(size), "--filter", "nearest", "-b", "none", "-o", icon, tif});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "");
    if (run.exitCode != 0)
        return {};
    const std::vector<PilImage> images = clitest::ImagesByPil(folder, qvtest::ReadFileBytes(icon));
    if (images.size() != 1 || images.front().status != PilImage::Status::Decoded) {
        ADD_FAILURE() << "the icon cannot be read back";
        return {};
    }
    return images.front();
}

const std::uint8_t* Pixel(const PilImage& image, int x, int y)
{
    return image.pixels.data() + (static_cast<std::size_t>(y) * image.width + x) * 4;
}

// How far straight colour may stray under alpha `a` when both sides undo
// premultiplied values: half the run of colours premultiplying alike.
int AlphaRounding(int alpha)
{
    return alpha == 255 ? 0 : (255 + alpha) / (2 * alpha);
}

// The largest difference between the two images beyond what alpha rounding
// allows; colour under alpha 0 in both is not compared.
int LargestDifference(const PilImage& ours, const PilImage& theirs)
{
    int largest = 0;
    for (int y = 0; y < ours.height; ++y)
        for (int x = 0; x < ours.width; ++x) {
            const std::uint8_t* a = Pixel(ours, x, y);
            const std::uint8_t* b = Pixel(theirs, x, y);
            largest = std::max(largest, std::abs(a[3] - b[3]));
            if (a[3] == 0 && b[3] == 0)
                continue;
            const int allowed = AlphaRounding(std::min(a[3], b[3]) == 0 ? 1 : std::min(a[3], b[3]));
            for (int channel = 0; channel < 3; ++channel)
                largest = std::max(largest, std::abs(a[channel] - b[channel]) - allowed);
        }
    return largest;
}

TEST(TiffIcons, EachKindIsPillowsDecodeOfTheSameFile)
{
    const qvtest::TempFolder folder("qv-tiff");
    QV_FIXTURES_OR_SKIP(folder);
    const std::string dir = folder.path().string() + "/";
    const std::string opaque = dir + "opaque.png";
    const std::string base = dir + "base.png";
    const std::string rgb = dir + "rgb.tif";
    ASSERT_EQ(Shell("convert '" + opaque + "' -compress none '" + rgb + "'"), 0);
    const struct {
        const char* name;
        std::string make; // writes the case's file, named by "OUT"
        int tolerance;
        int orientation = 0;        // the reference is Pillow's decode of RGB, untagged, turned by this tag
        bool byImageMagick = false; // Pillow cannot read it: ImageMagick's 8-bit PNG of it is the reference
    } cases[] = {
        // Lossless 8-bit: the very pixels.
        {"lzw", "tiffcp -c lzw RGB OUT", 0},
        {"zip", "tiffcp -c zip RGB OUT", 0},
        {"packbits", "tiffcp -c packbits RGB OUT", 0},
        {"lzma", "tiffcp -c lzma RGB OUT", 0},
        {"zstd", "tiffcp -c zstd RGB OUT", 0},
        {"tiles", "tiffcp -c lzw -t -w 16 -l 32 RGB OUT", 0},
        {"strips of 5 rows", "tiffcp -s -r 5 RGB OUT", 0},
        {"planes apart", "tiffcp -p separate -c zip RGB OUT", 0},
        {"big-endian tiles", "tiffcp -B -c zip -t -w 16 -l 16 RGB OUT", 0},
        {"grey", "convert OPAQUE -colorspace Gray -type Grayscale OUT", 0},
        {"palette", "convert OPAQUE -colors 40 -type Palette OUT", 0},
        {"bilevel", "convert OPAQUE -monochrome OUT", 0},
        {"grey with alpha", "convert BASE -colorspace Gray -type GrayscaleAlpha "
                            "-define tiff:alpha=unassociated OUT", 0},
        // Stored straight and premultiplied by libtiff: undone, it gives the
        // stored value wherever alpha leaves one (AlphaRounding elsewhere).
        {"unassociated alpha", "convert BASE -define tiff:alpha=unassociated OUT", 0},
        // Pillow undoes the premultiplied values with rounding of its own.
        {"associated alpha", "convert BASE -define tiff:alpha=associated OUT", 1},
        // 16-bit: libtiff rounds to 8 bits, Pillow keeps the high byte.
        {"16-bit", "convert OPAQUE -depth 16 OUT", 1},
        {"16-bit grey", "convert OPAQUE -colorspace Gray -type Grayscale -depth 16 OUT", 1},
        {"16-bit unassociated alpha", "convert BASE -depth 16 -define tiff:alpha=unassociated OUT", 1},
        // libtiff's RGBA interface drops this alpha; the module reads it itself.
        // ImageMagick rounds 16 bits to 8, the module keeps the high byte.
        {"16-bit grey with alpha", "convert BASE -colorspace Gray -type GrayscaleAlpha -depth 16 "
                                   "-define tiff:alpha=unassociated -compress lzw OUT", 1, 0, true},
        {"16-bit grey with alpha in tiles", "convert BASE -colorspace Gray -type GrayscaleAlpha -depth 16 "
                                            "-define tiff:alpha=unassociated OUT.tmp.tif && "
                                            "tiffcp -B -c zip -t -w 16 -l 16 OUT.tmp.tif OUT", 1, 0, true},
        // Both take CMYK to RGB as (255 - c) * (255 - k) / 255, rounded apart.
        {"CMYK", "convert OPAQUE -colorspace CMYK OUT", 1},
        // YCbCr JPEG: libjpeg's upsampling and libtiff's YCbCr conversion
        // against Pillow asking libjpeg for RGB.
        {"JPEG", "tiffcp -c jpeg:90 RGB OUT", 6},
        // Turned by the orientation tag, in strips and in tiles.
        {"turned half round", "tiffcp RGB OUT && tiffset -s 274 3 OUT", 0, 3},
        {"turned a quarter", "tiffcp RGB OUT && tiffset -s 274 6 OUT", 0, 6},
        {"mirrored across the diagonal", "tiffcp -c lzw -t -w 16 -l 16 RGB OUT && tiffset -s 274 5 OUT", 0, 5},
        {"turned a quarter back in tiles", "tiffcp -c zip -t -w 16 -l 32 RGB OUT && tiffset -s 274 8 OUT", 0, 8},
    };
    int serial = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string out = dir + "case-" + std::to_string(serial++) + ".tif";
        std::string command = c.make;
        for (const auto& [word, path] : {std::pair<std::string, std::string>{"OUT", out}, {"RGB", rgb},
                                         {"OPAQUE", opaque}, {"BASE", base}}) {
            for (std::size_t at = command.find(word); at != std::string::npos;
                 at = command.find(word, at + path.size() + 2)) {
                command.replace(at, word.size(), "'" + path + "'");
            }
        }
        ASSERT_EQ(Shell("(" + command + ") >/dev/null 2>&1"), 0) << command;
        std::string reference = out;
        if (c.orientation != 0) {
            reference = out + ".png";
            ASSERT_EQ(Shell("/usr/bin/python3 '" QV_SOURCE_DIR "/tests/cli/tiff_fixtures.py' turn '" + rgb + "' " +
                            std::to_string(c.orientation) + " '" + reference + "'"),
                      0);
        }
        if (c.byImageMagick) {
            reference = out + ".png";
            ASSERT_EQ(Shell("convert '" + out + "' -depth 8 'PNG32:" + reference + "'"), 0);
        }
        const PilImage theirs = qvtest::RunPilScript("pil_rgba_reference.py", {reference}, 4);
        ASSERT_EQ(theirs.status, PilImage::Status::Decoded) << theirs.message;
        const PilImage ours = IconImage(folder, out, 48);
        ASSERT_EQ(ours.width, 48);
        ASSERT_EQ(ours.height, 48);
        EXPECT_LE(LargestDifference(ours, theirs), c.tolerance);
    }
}

int Premultiplied(int value, int alpha)
{
    return (value * alpha + 127) / 255;
}

// libtiff premultiplies unassociated alpha as (v * a + 127) / 255: every value
// alone in giving its premultiplied value must come back as stored, and every
// other one as one premultiplying alike.
TEST(TiffIcons, UnassociatedAlphaGivesBackTheStoredColourWhereverItCan)
{
    const qvtest::TempFolder folder("qv-tiff");
    QV_FIXTURES_OR_SKIP(folder);
    const PilImage ours = IconImage(folder, folder / "grid.tif", 256);
    ASSERT_EQ(ours.width, 256);
    ASSERT_EQ(ours.height, 256);
    int wrongValues = 0;
    int wrongPremultiplied = 0;
    for (int y = 1; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            const int stored[3] = {x, 255 - x, x ^ y};
            const std::uint8_t* pixel = Pixel(ours, x, y);
            ASSERT_EQ(pixel[3], y);
            for (int channel = 0; channel < 3; ++channel) {
                const int p = Premultiplied(stored[channel], y);
                int alike = 0;
                for (int v = 0; v < 256; ++v)
                    alike += Premultiplied(v, y) == p;
                if (alike == 1 && pixel[channel] != stored[channel])
                    ++wrongValues;
                if (Premultiplied(pixel[channel], y) != p)
                    ++wrongPremultiplied;
            }
        }
    EXPECT_EQ(wrongValues, 0);
    EXPECT_EQ(wrongPremultiplied, 0);
}

TEST(TiffIcons, LibtiffsWarningsNeverReachTheTerminal)
{
    const qvtest::TempFolder folder("qv-tiff");
    QV_FIXTURES_OR_SKIP(folder);
    const std::string tagged = folder / "tagged.tif";
    // The tag does make libtiff warn.
    ASSERT_EQ(Shell("tiffinfo '" + tagged + "' 2>&1 | grep -q 'Unknown field with tag 65000'"), 0);
    const clitest::ProgramRun run = clitest::RunConverter({"-s", "48", "-o", tagged + ".ico", tagged});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "");
}

// A little-endian TIFF of one 8-bit grey strip at `offset`: width x height,
// its directory right after the header.
Bytes GreyTiff(std::uint32_t width, std::uint32_t height, std::uint32_t stripOffset, std::uint32_t stripBytes)
{
    Bytes bytes = {'I', 'I', 42, 0, 8, 0, 0, 0};
    auto put16 = [&](std::uint32_t value) {
        bytes.push_back(static_cast<std::uint8_t>(value));
        bytes.push_back(static_cast<std::uint8_t>(value >> 8));
    };
    auto put32 = [&](std::uint32_t value) {
        put16(value & 0xFFFF);
        put16(value >> 16);
    };
    const std::uint32_t entries[][3] = {{256, 4, width}, {257, 4, height}, {258, 3, 8},  {259, 3, 1},
                                        {262, 3, 1},     {273, 4, stripOffset}, {277, 3, 1},
                                        {278, 4, height}, {279, 4, stripBytes}};
    put16(std::size(entries));
    for (const auto& entry : entries) {
        put16(entry[0]);
        put16(entry[1]);
        put32(1);
        put32(entry[2]); // a SHORT sits in the first two bytes, little-endian
    }
    put32(0);
    return bytes;
}

TEST(TiffIcons, ABrokenCutOrOversizedFileFailsInOneLine)
{
    const qvtest::TempFolder folder("qv-tiff");
    QV_FIXTURES_OR_SKIP(folder);
    const Bytes plain = qvtest::ReadFileBytes(folder / "plain.tif");
    ASSERT_GT(plain.size(), 48u * 48 * 3);
    Bytes header = {'I', 'I', 42, 0, 0xF0, 0xFF, 0, 0};
    Bytes cut(plain.begin(), plain.end() - 48 * 3 * 20);
    Bytes garbledLzw;
    {
        // An LZW file whose strip data is overwritten with bytes no encoder writes.
        const std::string lzw = folder / "lzw.tif";
        ASSERT_EQ(Shell("tiffcp -c lzw '" + folder / "plain.tif" + "' '" + lzw + "'"), 0);
        garbledLzw = qvtest::ReadFileBytes(lzw);
        ASSERT_GT(garbledLzw.size(), 200u);
        // tiffcp writes the pixels right after the 8-byte header.
        std::fill(garbledLzw.begin() + 8, garbledLzw.begin() + 100, std::uint8_t{0xFF});
    }
    const struct {
        const char* name;
        Bytes bytes;
        std::string reason; // what the line says after the file's name
    } cases[] = {
        {"header.tif", header, "cannot be read as a TIFF picture: "},
        {"cut.tif", cut, "cannot be read as a TIFF picture: "},
        {"garbled.tif", garbledLzw, "cannot be read as a TIFF picture: "},
        {"huge.tif", GreyTiff(20000, 10000, 8, 200000000),
         "cannot be read as a TIFF picture: it is 20000 x 10000 pixels, more than the 2^27 a picture may have"},
        {"twelve-bit.tif", [] {
             Bytes bytes = GreyTiff(4, 4, 8, 24);
             bytes[8 + 2 + 2 * 12 + 8] = 12; // BitsPerSample
             bytes.resize(bytes.size() + 24);
             return bytes;
         }(),
         "cannot be read as a TIFF picture: sorry, can not handle images with 12-bit samples"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = folder.WriteFile(c.name, c.bytes);
        const clitest::ProgramRun run = clitest::RunConverter({"-s", "48", "-o", path + ".ico", path});
        EXPECT_EQ(run.exitCode, 1);
        // The file's one line, then the count of failed pictures; nothing else.
        std::vector<std::string> lines = clitest::Lines(run.err);
        ASSERT_FALSE(lines.empty());
        if (lines.size() == 2) {
            EXPECT_EQ(lines[1], "1 of 1 pictures failed");
            lines.pop_back();
        }
        ASSERT_EQ(lines.size(), 1u) << run.err;
        EXPECT_EQ(lines[0].rfind("qvtarvel-convert: " + path + ": " + c.reason, 0), 0u) << lines[0];
        if (c.reason.ends_with(": ")) { // libtiff's own reason follows, not an empty one
            EXPECT_GT(lines[0].size(), ("qvtarvel-convert: " + path + ": " + c.reason).size() + 3) << lines[0];
        }
    }
}

} // namespace
