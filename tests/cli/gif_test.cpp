// GIF pictures through the built converter and its GIF module, compared with
// Pillow's decode of the same file (its first frame in RGBA). A 48 x 48
// picture made into a 48-pixel icon with the nearest filter and its own
// transparency keeps its pixels, so the icon's pixels are the decoded
// picture's own: a palette format decodes exactly, the tolerance is 0. Where
// the first frame does not cover the picture, Pillow shows palette index 0
// and the converter transparency; the pixels the frame covers must match.

#include "tests/cli/icon_run.h"
#include "tests/cli/program_run.h"
#include "tests/support/pil_reference.h"
#include "tests/support/python_script.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;
using qvtest::PilImage;
using namespace std::string_literals;

constexpr int kSide = 48;

// The frame of a picture: where its pixels come from the file.
struct Area {
    int x = 0;
    int y = 0;
    int width = kSide;
    int height = kSide;
    bool Holds(int px, int py) const { return px >= x && px < x + width && py >= y && py < y + height; }
};

// Writes the fixture `name` (tests/cli/gif_fixtures.py) as `folder`/`name`.gif;
// an empty path when a tool it needs is missing, with `why` saying which.
std::string Fixture(const qvtest::TempFolder& folder, const std::string& name, std::string& why)
{
    const std::string path = folder / (name + ".gif");
    const qvtest::ScriptRun run = qvtest::RunSupportScript("../cli/gif_fixtures.py", {name, path});
    if (run.exitCode == 3 || run.exitCode == 127 || !run.started) {
        why = run.output.empty() ? std::string(qvtest::kPython) + " cannot be run" : run.output;
        return {};
    }
    EXPECT_EQ(run.exitCode, 0) << name << ": " << run.output;
    return path;
}

PilImage PillowFrame(const std::string& path, bool truncated = false)
{
    std::vector<std::string> arguments = {path};
    if (truncated)
        arguments.push_back("--truncated");
    return qvtest::RunPilScript("../cli/gif_pil_frame.py", arguments, 4);
}

Bytes FileBytes(const std::string& path)
{
    Bytes bytes;
    if (FILE* file = std::fopen(path.c_str(), "rb")) {
        int c;
        while ((c = std::fgetc(file)) != EOF)
            bytes.push_back(static_cast<std::uint8_t>(c));
        std::fclose(file);
    }
    return bytes;
}

const std::uint8_t* Pixel(const PilImage& image, int x, int y)
{
    return image.pixels.data() + (static_cast<std::size_t>(y) * image.width + x) * 4;
}

// Whether the icon's pixel at (x, y) is Pillow's: the same alpha, and the
// same colour where visible.
bool SameAsPillow(const PilImage& icon, const PilImage& frame, int x, int y)
{
    const std::uint8_t* ours = Pixel(icon, x, y);
    const std::uint8_t* theirs = Pixel(frame, x, y);
    return ours[3] == theirs[3] &&
           (ours[3] == 0 || (ours[0] == theirs[0] && ours[1] == theirs[1] && ours[2] == theirs[2]));
}

// Where `icon` differs from Pillow's `frame` inside `area`, or is not fully
// transparent outside it; empty when nowhere.
std::string FirstDifference(const PilImage& icon, const PilImage& frame, const Area& area)
{
    for (int y = 0; y < icon.height; ++y)
        for (int x = 0; x < icon.width; ++x) {
            const bool same = area.Holds(x, y) ? SameAsPillow(icon, frame, x, y) : Pixel(icon, x, y)[3] == 0;
            if (!same)
                return "at (" + std::to_string(x) + ", " + std::to_string(y) + ")";
        }
    return {};
}

const std::vector<std::string> kOwnPixels = {"-s", "48", "--filter", "nearest", "-b", "none"};

// The icon's one image as Pillow reads it, or a skip.
#define QV_ICON_IMAGE_OR_SKIP(image, folder, icon)                                                                \
    const std::vector<PilImage> image##All = clitest::ImagesByPil(folder, icon);                                \
    ASSERT_EQ(image##All.size(), 1u);                                                                             \
    if (image##All.front().status == PilImage::Status::Unavailable)                                               \
        GTEST_SKIP() << image##All.front().message;                                                               \
    const PilImage& image = image##All.front()

TEST(Gif, TheFirstFrameIsDecodedAsPillowDecodesIt)
{
    const qvtest::TempFolder folder("qv-gif");
    const struct {
        const char* fixture;
        Area frame;
        bool transparent; // some pixels are transparent
    } cases[] = {
        {"plain-magick", {}, false},
        {"87a-magick", {}, false},
        {"interlaced-magick", {}, false},
        {"transparent-magick", {}, true},
        {"interlaced-transparent-pillow", {}, true},
        {"animation-magick", {10, 6, 20, 30}, true}, // the frame 20 x 30 at (10, 6), the second never shown
        {"local-map", {}, false},                    // the frame's own map, not the global one
        {"beyond-screen", {8, 8, 40, 40}, true},     // a 40 x 40 screen grown to hold the frame
        {"zero-screen", {4, 4, 44, 44}, true},       // a 0 x 0 screen: the frame's far corner
        {"beyond-map", {}, false},                   // indices past a 4-colour map show their gray
        {"no-map", {}, false},                       // no map at all: every index its gray
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fixture);
        std::string why;
        const std::string path = Fixture(folder, c.fixture, why);
        if (path.empty())
            GTEST_SKIP() << why;
        const PilImage frame = PillowFrame(path);
        ASSERT_EQ(frame.status, PilImage::Status::Decoded) << frame.message;
        ASSERT_EQ(frame.width, kSide);
        ASSERT_EQ(frame.height, kSide);
        const clitest::IconBytes icon = clitest::IconOf(folder, std::string(c.fixture) + "-copy.gif", FileBytes(path),
                                                        kOwnPixels);
        QV_ICON_IMAGE_OR_SKIP(image, folder, icon);
        ASSERT_EQ(image.width, kSide);
        EXPECT_EQ(FirstDifference(image, frame, c.frame), "");
        bool anyTransparent = false;
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x)
                anyTransparent = anyTransparent || Pixel(image, x, y)[3] == 0;
        EXPECT_EQ(anyTransparent, c.transparent);
    }
}

// "qvtarvel-convert: PATH: cut short: N of H rows missing": N, or -1.
int RowsMissing(const std::string& line, const std::string& path, int rows)
{
    const std::string start = "qvtarvel-convert: " + path + ": cut short: ";
    const std::string end = " of " + std::to_string(rows) + " rows missing";
    if (!line.starts_with(start) || !line.ends_with(end) || line.size() <= start.size() + end.size())
        return -1;
    return std::atoi(line.substr(start.size(), line.size() - start.size() - end.size()).c_str());
}

TEST(Gif, AFileCutShortKeepsTheRowsItHad)
{
    const qvtest::TempFolder folder("qv-gif");
    // Two files cut in half, one whose frame's data ends early (the file whole).
    const struct {
        std::string fixture;
        bool cutInHalf;
        bool inOrder; // rows stored top to bottom, not interlaced
    } cases[] = {
        {"noisy-magick", true, true},
        {"noisy-interlaced-magick", true, false},
        {"early-end", false, true},
    };
    for (const auto& [fixture, cutInHalf, inOrder] : cases) {
        std::string why;
        const std::string whole = Fixture(folder, fixture, why);
        if (whole.empty())
            GTEST_SKIP() << why;
        Bytes bytes = FileBytes(whole);
        if (cutInHalf) {
            ASSERT_GT(bytes.size(), 2000u) << "too little data to cut through the picture";
            bytes.resize(bytes.size() / 2);
        }
        const std::string path = folder.WriteFile(fixture + "-cut.gif", bytes);
        const PilImage frame = PillowFrame(path, true);
        ASSERT_EQ(frame.status, PilImage::Status::Decoded) << frame.message;
        for (const bool quiet : {false, true}) {
            SCOPED_TRACE(fixture + (quiet ? " -q" : ""));
            const std::string icon = path + ".ico";
            std::vector<std::string> arguments = kOwnPixels;
            if (quiet)
                arguments.push_back("-q");
            arguments.insert(arguments.end(), {"-o", icon, path});
            const clitest::ProgramRun run = clitest::RunConverter(arguments);
            EXPECT_EQ(run.exitCode, 0) << run.err;
            const std::vector<std::string> lines = clitest::Lines(run.err);
            ASSERT_EQ(lines.size(), 1u) << run.err;
            const int missing = RowsMissing(lines.front(), path, kSide);
            ASSERT_GT(missing, 0) << lines.front();
            ASSERT_LT(missing, kSide) << lines.front();

            QV_ICON_IMAGE_OR_SKIP(image, folder, FileBytes(icon));
            // Each row is Pillow's, or left transparent; as many transparent
            // as said missing, and in a frame stored in order the bottom ones.
            int transparentRows = 0;
            for (int y = 0; y < kSide; ++y) {
                bool rowTransparent = true;
                for (int x = 0; x < kSide; ++x)
                    rowTransparent = rowTransparent && Pixel(image, x, y)[3] == 0;
                if (rowTransparent) {
                    ++transparentRows;
                    if (inOrder) {
                        EXPECT_GE(y, kSide - missing) << "row " << y;
                    }
                    continue;
                }
                for (int x = 0; x < kSide; ++x)
                    EXPECT_TRUE(SameAsPillow(image, frame, x, y)) << "at (" << x << ", " << y << ")";
            }
            EXPECT_EQ(transparentRows, missing);
        }
    }
}

Bytes Text(const std::string& text)
{
    return Bytes(text.begin(), text.end());
}

// A GIF89a screen of `width` x `height` with a 2-colour map, then `rest`.
Bytes Screen(int width, int height, const Bytes& rest)
{
    Bytes bytes = Text("GIF89a");
    bytes.insert(bytes.end(), {static_cast<std::uint8_t>(width), static_cast<std::uint8_t>(width >> 8),
                               static_cast<std::uint8_t>(height), static_cast<std::uint8_t>(height >> 8), 0x80, 0,
                               0, 0, 0, 0, 255, 255, 255});
    bytes.insert(bytes.end(), rest.begin(), rest.end());
    return bytes;
}

// A 1 x 1 frame at (left, top) of index 1, then the trailer.
Bytes OnePixelFrame(int left, int top)
{
    return {',', static_cast<std::uint8_t>(left), static_cast<std::uint8_t>(left >> 8),
            static_cast<std::uint8_t>(top), static_cast<std::uint8_t>(top >> 8), 1, 0, 1, 0, 0,
            2, 2, 0x4C, 0x01, 0, ';'};
}

TEST(Gif, WhatCannotBeReadIsRefusedInOneLine)
{
    const qvtest::TempFolder folder("qv-gif");
    const std::string bomb = "it is 65535 x 65535 pixels, more than the 2^27 a picture may have";
    const struct {
        const char* name;
        Bytes bytes;
        std::string reason;
    } cases[] = {
        {"huge-screen.gif", Screen(65535, 65535, OnePixelFrame(0, 0)), bomb},
        {"huge-frame.gif", Screen(1, 1, OnePixelFrame(65534, 65534)), bomb},
        {"garbage.gif", Screen(4, 4, Text("\x17 whatever follows is not a GIF record")), "wrong record type detected"},
        {"no-picture.gif", Screen(4, 4, Text("!\xfe\x03yes\x00;"s)), "it ends without a picture"},
        {"cut-before-frame.gif", Screen(4, 4, Text("!\xf9\x04\x01"s)), "it ends before its first picture"},
        {"cut-in-header.gif", Text("GIF89a\x04"), "no screen descriptor detected"},
        {"nothing.gif", Screen(0, 0, {',', 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, ';'}),
         "it has no pixels: its screen and its first frame are 0 x 0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = folder.WriteFile(c.name, c.bytes);
        const clitest::ProgramRun run = clitest::RunConverter({"-q", "-o", folder / "out.ico", path});
        EXPECT_EQ(run.exitCode, 1);
        const std::vector<std::string> lines = clitest::Lines(run.err);
        ASSERT_EQ(lines.size(), 2u) << run.err;
        EXPECT_EQ(lines.front(), "qvtarvel-convert: " + path + ": cannot be read as a GIF picture: " + c.reason);
        EXPECT_EQ(lines.back(), "1 of 1 pictures failed");
    }
}

} // namespace
