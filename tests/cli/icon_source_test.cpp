// Icons and cursors given to the converter as pictures: by default each size
// comes from the icon's own image best suited to it (the smallest at least
// that size, the deepest of one size, the first of equal ones), with its own
// transparency. The icons are made by Pillow and icoutils' icotool
// (icon_source_fixtures.py), and each image of the converter's icon is
// compared with Pillow's decode of the image it should come from.

#include "tests/cli/icon_run.h"
#include "tests/cli/program_run.h"
#include "tests/support/file_contents.h"
#include "tests/support/pil_reference.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using qvtest::PilImage;

const char kFixtures[] = "/usr/bin/python3 '" QV_SOURCE_DIR "/tests/cli/icon_source_fixtures.py'";

class IconSource : public testing::Test {
protected:
    void SetUp() override
    {
        const int made = clitest::Shell(std::string(kFixtures) + " '" + folder.path().string() + "' >/dev/null");
        if (made == 3 || made == 4)
            GTEST_SKIP() << "the icons are made with Pillow and icotool (package icoutils)";
        ASSERT_EQ(made, 0);
    }

    // Every image of the icon file `name` in the folder, as Pillow decodes it.
    std::vector<PilImage> ImagesOf(const std::string& name) const
    {
        return clitest::ImagesByPil(folder, qvtest::ReadFileBytes(folder / name));
    }

    // The converter's icon of `picture` (in the folder) with `arguments`, read back by Pillow.
    std::vector<PilImage> Converted(const std::string& picture, const std::vector<std::string>& arguments) const
    {
        const clitest::IconBytes icon =
            clitest::IconOf(folder, picture, qvtest::ReadFileBytes(folder / picture), arguments);
        return clitest::ImagesByPil(folder, icon);
    }

    qvtest::TempFolder folder{"icon-source"};
};

// Alpha everywhere, colour where a pixel is not fully transparent (the
// converter stores those as 0, 0, 0, 0 whatever the source held).
void ExpectSamePixels(const PilImage& ours, const PilImage& theirs)
{
    ASSERT_EQ(ours.status, PilImage::Status::Decoded) << ours.message;
    ASSERT_EQ(theirs.status, PilImage::Status::Decoded) << theirs.message;
    ASSERT_EQ(ours.width, theirs.width);
    ASSERT_EQ(ours.height, theirs.height);
    int differing = 0;
    for (int y = 0; y < ours.height; ++y)
        for (int x = 0; x < ours.width; ++x) {
            const std::uint8_t alpha = theirs.AlphaAt(x, y);
            if (ours.AlphaAt(x, y) != alpha || (alpha != 0 && ours.ColorAt(x, y) != theirs.ColorAt(x, y)))
                ++differing;
        }
    EXPECT_EQ(differing, 0) << "pixels of " << ours.width << " x " << ours.height;
}

// An icon holding an 8-bit image before a 32-bit one of each size: every size
// comes from the 32-bit image, its alpha kept, as Pillow decodes it.
TEST_F(IconSource, EachSizeComesFromItsDeepestImage)
{
    const std::vector<PilImage> source = ImagesOf("depths.ico");
    ASSERT_EQ(source.size(), 6u);
    for (const std::vector<std::string>& way : {std::vector<std::string>{}, {"-b", "none"}}) {
        SCOPED_TRACE(way.empty() ? "by default" : "-b none");
        std::vector<std::string> arguments = way;
        arguments.insert(arguments.end(), {"-s", "16", "-s", "32", "-s", "48"});
        const std::vector<PilImage> icon = Converted("depths.ico", arguments);
        ASSERT_EQ(icon.size(), 3u);
        for (std::size_t i = 0; i < icon.size(); ++i) {
            SCOPED_TRACE(icon[i].width);
            ExpectSamePixels(icon[i], source[2 * i + 1]);
        }
    }
}

// A 32-bit icon with a soft shadow keeps its partial alpha by default, at its
// own size and reduced: no pixel is flattened onto white (a white rim).
TEST_F(IconSource, ASoftShadowKeepsItsPartialAlpha)
{
    const std::vector<PilImage> source = ImagesOf("shadow.ico");
    ASSERT_EQ(source.size(), 1u);
    const std::vector<PilImage> icon = Converted("shadow.ico", {"-s", "48", "-s", "16"});
    ASSERT_EQ(icon.size(), 2u);
    ExpectSamePixels(icon[0], source[0]);
    for (const PilImage& image : icon) {
        SCOPED_TRACE(image.width);
        int partial = 0;
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x) {
                const std::uint8_t alpha = image.AlphaAt(x, y);
                partial += alpha > 0 && alpha < 255;
                // Red over black: blue and green stay low; on white they would near 255.
                const std::uint32_t colour = image.ColorAt(x, y);
                if (alpha > 0) {
                    EXPECT_LE(std::max(colour >> 8 & 0xFF, colour >> 16 & 0xFF), 80u) << x << ", " << y;
                }
            }
        EXPECT_GE(partial, image.width) << "the shadow's partial alpha";
    }
}

// Which image a 16-pixel icon is made from, among images of 16 pixels and others.
TEST_F(IconSource, TheDeepestOfOneSizeTheFirstOfEqualOnes)
{
    const struct {
        const char* icon;
        std::size_t from; // the image of the icon expected
    } cases[] = {
        {"tie.ico", 0},      // two 32-bit images: the first
        {"rgb-png.ico", 1},  // a 24-bit RGB PNG loses to a 32-bit classic image
        {"rgba-png.ico", 1}, // an RGBA PNG beats an 8-bit classic image
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.icon);
        const std::vector<PilImage> source = ImagesOf(c.icon);
        ASSERT_EQ(source.size(), 2u);
        const std::vector<PilImage> icon = Converted(c.icon, {"-s", "16"});
        ASSERT_EQ(icon.size(), 1u);
        ExpectSamePixels(icon[0], source[c.from]);
    }
}

// A cursor is read by its first bytes, under any name, its deepest image made
// as an icon's; on white (the window reads no cursors) from its own images,
// flattened onto white with pure white keyed.
TEST_F(IconSource, ACursorIsMadeFromItsOwnImages)
{
    // Pillow's IcoFile reads the same images stored as an icon.
    const std::vector<PilImage> source = ImagesOf("pointer.ico");
    ASSERT_EQ(source.size(), 2u);
    const std::vector<std::uint8_t> cursor = qvtest::ReadFileBytes(folder / "pointer.cur");
    for (const char* name : {"pointer.cur", "pointer.dat", "pointer.ico"}) {
        SCOPED_TRACE(name);
        folder.WriteFile(std::string("as-") + name, cursor);
        const std::vector<PilImage> icon = Converted(std::string("as-") + name, {"-s", "32"});
        ASSERT_EQ(icon.size(), 1u);
        ExpectSamePixels(icon[0], source[1]);
    }

    const std::vector<PilImage> onWhite = Converted("pointer.cur", {"-s", "32", "-b", "white"});
    ASSERT_EQ(onWhite.size(), 1u);
    const PilImage& made = onWhite[0];
    const PilImage& own = source[1];
    ASSERT_EQ(made.width, own.width);
    for (int y = 0; y < made.height; ++y)
        for (int x = 0; x < made.width; ++x) {
            // Over white: each channel c * a + 255 * (1 - a), within 1 for rounding.
            const int alpha = own.AlphaAt(x, y);
            int flattened[3];
            bool white = true;
            for (int channel = 0; channel < 3; ++channel) {
                const int value = static_cast<int>(own.ColorAt(x, y) >> (8 * channel) & 0xFF);
                flattened[channel] = (value * alpha + 255 * (255 - alpha) + 127) / 255;
                white = white && flattened[channel] == 255;
            }
            const std::uint8_t alphaMade = made.AlphaAt(x, y);
            ASSERT_TRUE(alphaMade == 0 || alphaMade == 255) << x << ", " << y;
            if (white) {
                EXPECT_EQ(alphaMade, 0) << x << ", " << y;
                continue;
            }
            if (alphaMade == 0) {
                // Near white that rounded to white here and not there.
                EXPECT_GE(std::min({flattened[0], flattened[1], flattened[2]}), 254) << x << ", " << y;
                continue;
            }
            for (int channel = 0; channel < 3; ++channel)
                EXPECT_LE(std::abs(static_cast<int>(made.ColorAt(x, y) >> (8 * channel) & 0xFF) - flattened[channel]), 1)
                    << x << ", " << y << " channel " << channel;
        }
}

} // namespace
