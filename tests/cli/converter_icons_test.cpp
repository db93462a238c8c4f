// The converter's icons beyond the window: the two ways and the default rule,
// the alpha and AND-mask rule of what it writes, scaling by area against
// Pillow, the choice of an icon's image per size, and every icon read back by
// PIL, ImageMagick, icotool, gdk-pixbuf and our own reader.

#include "convert/icon_entries.h"
#include "picture/ico_format.h"
#include "picture/rgba/ico_reader.h"
#include "platform/atomic_file.h"
#include "tests/cli/program_run.h"
#include "tests/support/bmp_fixtures.h"
#include "tests/support/file_contents.h"
#include "tests/support/jpeg_fixtures.h"
#include "tests/support/rgba_fixtures.h"
#include "tests/support/pil_reference.h"
#include "tests/support/png_fixtures.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>

#include <sys/wait.h>

namespace {

using clitest::RunConverter;
using picture::RgbaImage;
using Bytes = std::vector<std::uint8_t>;

// Pixel x, y as 0xRRGGBBAA.
std::uint32_t At(const RgbaImage& image, int x, int y)
{
    const std::uint8_t* p = image.Pixel(x, y);
    return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

std::vector<RgbaImage> ReadBack(const std::string& icon)
{
    auto images = picture::ReadIconImagesFile(icon);
    EXPECT_TRUE(images) << images.Diagnostic();
    return images ? *images : std::vector<RgbaImage>{};
}

// A 4 x 2 PNG: opaque red, opaque white, half-transparent green, fully transparent blue; then four opaque grays.
Bytes SmallPng()
{
    return testsupport::MakePng(4, 2, {255, 0, 0, 255, 255, 255, 255, 255, 0, 255, 0, 128, 0, 0, 255, 0,
                                       10, 10, 10, 255, 20, 20, 20, 255, 30, 30, 30, 255, 40, 40, 40, 255});
}

class ConverterIcons : public testing::Test {
protected:
    qvtest::TempFolder temp{"converter-icons"};
};

TEST_F(ConverterIcons, TheTwoWaysAndTheDefault)
{
    const std::string png = temp.WriteFile("small.png", SmallPng());
    // 4 x 2 into 4 x 4: rows 1 and 2 are the picture, rows 0 and 3 the bands.
    const struct {
        const char* name;
        std::vector<std::string> options;
        std::uint32_t red, white, green, blue, band;
    } cases[] = {
        {"PNG by default: its own transparency", {}, 0xFF0000FF, 0xFFFFFFFF, 0x00FF0080, 0, 0},
        {"none", {"-b", "none"}, 0xFF0000FF, 0xFFFFFFFF, 0x00FF0080, 0, 0},
        // Flattened onto white: green at half over white is 127, 255, 127; blue gone, so white, so transparent.
        {"white", {"-b", "white"}, 0xFF0000FF, 0, 0x7FFF7FFF, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> arguments = c.options;
        for (const char* a : {"-s", "4", "-o"})
            arguments.push_back(a);
        arguments.push_back(temp / "out.ico");
        arguments.push_back(png);
        const auto run = RunConverter(arguments);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        const std::vector<RgbaImage> images = ReadBack(temp / "out.ico");
        ASSERT_EQ(images.size(), 1u);
        EXPECT_EQ(At(images[0], 0, 1), c.red);
        EXPECT_EQ(At(images[0], 1, 1), c.white);
        EXPECT_EQ(At(images[0], 2, 1), c.green);
        EXPECT_EQ(At(images[0], 3, 1), c.blue);
        EXPECT_EQ(At(images[0], 0, 0), c.band);
        EXPECT_EQ(At(images[0], 3, 3), c.band);
    }

    // A BMP the window shows: white keyed by default, kept opaque without a background.
    const std::string bmp = temp.WriteFile("w.bmp", testsupport::bmp24(4, 1, [](int x, int) {
        return x == 0 ? platform::RGB(255, 255, 255) : platform::RGB(1, 2, 3);
    }));
    for (const bool none : {false, true}) {
        SCOPED_TRACE(none ? "none" : "default");
        // 4 x 1 into 4 x 4: rows 1 and 2 are the picture.
        std::vector<std::string> arguments = {"-s", "4", "-o", temp / "bmp.ico", bmp};
        if (none)
            arguments.insert(arguments.begin(), {"-b", "none"});
        const auto run = RunConverter(arguments);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        const std::vector<RgbaImage> images = ReadBack(temp / "bmp.ico");
        ASSERT_EQ(images.size(), 1u);
        EXPECT_EQ(At(images[0], 0, 0), 0u) << "the band above: white keyed, or transparent";
        EXPECT_EQ(At(images[0], 0, 1) & 0xFF, none ? 255u : 0u) << "white";
        EXPECT_EQ(At(images[0], 1, 1), 0x010203FFu);
    }
}

TEST_F(ConverterIcons, AlphaIsWrittenWithTheAndMaskWhereAlphaIsBelowHalf)
{
    RgbaImage image;
    image.width = image.height = 8;
    image.pixels.assign(8 * 8 * 4, 0);
    const std::uint8_t alphas[] = {0, 1, 127, 128, 200, 255, 0, 64};
    for (int x = 0; x < 8; ++x) {
        std::uint8_t* p = image.Pixel(x, 0);
        p[0] = 200, p[1] = 100, p[2] = 50, p[3] = alphas[x];
    }
    const convert::IconEntry entry = convert::ClassicEntry(image);
    EXPECT_EQ(entry.directory.wBitCount, 32);
    EXPECT_EQ(entry.directory.wPlanes, 1);
    // The top row is stored last of the XOR rows; the AND mask's top row last of its rows.
    const std::uint8_t* top = entry.data.data() + 40 + 7 * 8 * 4;
    const std::uint8_t andTop = entry.data[40 + 8 * 8 * 4 + 7 * 4];
    for (int x = 0; x < 8; ++x) {
        SCOPED_TRACE("alpha " + std::to_string(alphas[x]));
        const std::uint8_t* p = top + 4 * x;
        if (alphas[x] == 0)
            EXPECT_EQ(std::vector<int>(p, p + 4), (std::vector<int>{0, 0, 0, 0}));
        else
            EXPECT_EQ(std::vector<int>(p, p + 4), (std::vector<int>{50, 100, 200, alphas[x]}));
        EXPECT_EQ((andTop >> (7 - x)) & 1, alphas[x] < 128 ? 1 : 0);
    }
}

// Premultiplied RGBA of `icon` inside the fitted rectangle against what the
// helper `script` makes of `picture` at the same size: mean and largest
// difference, against the limits given.
struct Reference {
    const char* script;
    double meanLimit;
    int largestLimit;
    const char* filter = nullptr; // a further argument for the script
};

void ExpectNear(const Reference& reference, const RgbaImage& icon, int left, int top, int width, int height,
                const std::string& picture)
{
    SCOPED_TRACE(reference.script);
    std::vector<std::string> arguments = {picture, std::to_string(width), std::to_string(height)};
    if (reference.filter != nullptr)
        arguments.push_back(reference.filter);
    const qvtest::PilImage pil = qvtest::RunPilScript(reference.script, arguments, 4);
    ASSERT_EQ(pil.status, qvtest::PilImage::Status::Decoded) << pil.message;
    double sum = 0;
    int largest = 0, count = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const std::uint8_t* ours = icon.Pixel(left + x, top + y);
            const std::uint8_t* theirs = &pil.pixels[(static_cast<std::size_t>(y) * width + x) * 4];
            for (int c = 0; c < 4; ++c) {
                const int premultiplied = c == 3 ? ours[3] : (ours[c] * ours[3] + 127) / 255;
                const int difference = std::abs(premultiplied - theirs[c]);
                sum += difference;
                largest = std::max(largest, difference);
                ++count;
            }
        }
    EXPECT_LE(sum / count, reference.meanLimit);
    EXPECT_LE(largest, reference.largestLimit);
}

// Pillow's box filter takes whole source pixels, each by where its centre
// falls; area scaling takes the part of each edge pixel that the output pixel
// covers. The two agree on photographs and soft shading, and on anything
// reduced by a whole factor. Hard edges reduced by a fraction differ by up to
// a hundred levels, so there an exact area average in Python is the reference:
// ours differs from it by rounding only.
const Reference kPillowBox{"pil_rgba_reference.py", 1.0, 8};
const Reference kExactArea{"area_reference.py", 0.25, 1};

// Stripes and checks of 1 to 3 pixels, opaque, half and fully transparent.
Bytes HardEdgedPng(std::uint32_t width, std::uint32_t height)
{
    std::vector<std::uint8_t> rgba;
    for (std::uint32_t y = 0; y < height; ++y)
        for (std::uint32_t x = 0; x < width; ++x) {
            if ((x / 3 + y / 2) % 2)
                rgba.insert(rgba.end(), {255, 0, 0, 255});
            else if (x % 7 == 0)
                rgba.insert(rgba.end(), {0, 0, 255, 0});
            else if (y % 5 == 0)
                rgba.insert(rgba.end(), {0, 255, 0, 128});
            else
                rgba.insert(rgba.end(), {250, 250, 250, 255});
        }
    return testsupport::MakePng(width, height, rgba);
}

TEST_F(ConverterIcons, AreaScalingMatchesPillowsBoxAndAnExactAreaAverage)
{
    std::string why;
    const std::vector<std::string> names = testsupport::MakeRgbaFixtures(temp.path(), why);
    if (names.empty())
        GTEST_SKIP() << "no fixtures from PIL and ImageMagick: " << why;
    temp.WriteFile("hard-100x75.png", HardEdgedPng(100, 75));
    temp.WriteFile("hard-96x72.png", HardEdgedPng(96, 72));
    const struct {
        const char* picture;
        int size, left, top, width, height; // the fitted picture in the icon
        const Reference& reference;
    } cases[] = {
        {"soft.png", 48, 0, 8, 48, 32, kPillowBox},      // alpha averaged premultiplied
        {"photo.jpg", 48, 0, 6, 48, 36, kPillowBox},     // decoded at 2/8 by libjpeg first
        {"photo.jpg", 128, 0, 16, 128, 96, kPillowBox},  // at 4/8
        {"hard-96x72.png", 48, 0, 6, 48, 36, kPillowBox}, // halved: whole pixels either way
        {"hard-100x75.png", 48, 0, 6, 48, 36, kExactArea}, // by 2.08: fractions of edge pixels
        {"hard-100x75.png", 16, 0, 2, 16, 12, kExactArea}, // by 6.25
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.picture) + " at " + std::to_string(c.size));
        const auto run = RunConverter({"-f", "area", "-b", "none", "-s", std::to_string(c.size), "-o",
                                       temp / "area.ico", temp / c.picture});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        const std::vector<RgbaImage> images = ReadBack(temp / "area.ico");
        ASSERT_EQ(images.size(), 1u);
        ExpectNear(c.reference, images[0], c.left, c.top, c.width, c.height, temp / c.picture);
    }
}

// Lanczos 3 and Mitchell against a float64 implementation of their definition,
// through the whole program: a PNG, and a JPEG small enough to be decoded
// whole (a larger one is first reduced in the DCT, which no reference does).
TEST_F(ConverterIcons, KernelScalingMatchesAFloat64Reference)
{
    std::string why;
    const std::vector<std::string> names = testsupport::MakeRgbaFixtures(temp.path(), why);
    if (names.empty())
        GTEST_SKIP() << "no fixtures from PIL and ImageMagick: " << why;
    temp.WriteFile("hard-100x75.png", HardEdgedPng(100, 75));
    testsupport::JpegShape photo;
    photo.width = 60;
    photo.height = 45;
    temp.WriteFile("small.jpg", testsupport::MakeJpeg(photo));
    const Reference lanczos{"resample_reference.py", 0.3, 2, "lanczos"};
    const Reference mitchell{"resample_reference.py", 0.3, 2, "mitchell"};
    const struct {
        const char* picture;
        int size, left, top, width, height; // the fitted picture in the icon
        const Reference& reference;
    } cases[] = {
        {"hard-100x75.png", 48, 0, 6, 48, 36, lanczos},
        {"hard-100x75.png", 16, 0, 2, 16, 12, mitchell},
        {"soft.png", 48, 0, 8, 48, 32, mitchell},
        {"small.jpg", 32, 0, 4, 32, 24, lanczos},
        {"small.jpg", 128, 0, 16, 128, 96, lanczos}, // enlarged
        {"small.jpg", 32, 0, 4, 32, 24, mitchell},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.picture) + " at " + std::to_string(c.size) + " by " + c.reference.filter);
        const auto run = RunConverter({"-f", c.reference.filter, "-b", "none", "-s", std::to_string(c.size), "-o",
                                       temp / "kernel.ico", temp / c.picture});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        const std::vector<RgbaImage> images = ReadBack(temp / "kernel.ico");
        ASSERT_EQ(images.size(), 1u);
        ExpectNear(c.reference, images[0], c.left, c.top, c.width, c.height, temp / c.picture);
    }
}

// A 1024-pixel logo on transparency: a blue disc with an orange one inside,
// every edge antialiased by the part of the pixel it covers (4 x 4 samples).
Bytes AntialiasedLogo()
{
    constexpr int kSide = 1024, kSamples = 4;
    const struct {
        double radius;
        std::uint8_t r, g, b;
    } discs[] = {{440.5, 30, 120, 200}, {210.25, 250, 180, 20}};
    std::vector<std::uint8_t> rgba;
    rgba.reserve(std::size_t{kSide} * kSide * 4);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            // Premultiplied sums over the samples: the inner disc covers the outer one.
            double sum[4] = {};
            for (int sy = 0; sy < kSamples; ++sy)
                for (int sx = 0; sx < kSamples; ++sx) {
                    const double dx = x + (sx + 0.5) / kSamples - kSide / 2.0;
                    const double dy = y + (sy + 0.5) / kSamples - kSide / 2.0;
                    const double distance = std::sqrt(dx * dx + dy * dy);
                    const auto& disc = distance < discs[1].radius ? discs[1] : discs[0];
                    if (distance < discs[0].radius) {
                        sum[0] += disc.r, sum[1] += disc.g, sum[2] += disc.b, sum[3] += 255;
                    }
                }
            const double alpha = sum[3] / (kSamples * kSamples);
            for (int c = 0; c < 3; ++c)
                rgba.push_back(alpha == 0 ? 0 : static_cast<std::uint8_t>(std::lround(sum[c] / sum[3] * 255)));
            rgba.push_back(static_cast<std::uint8_t>(std::lround(alpha)));
        }
    return testsupport::MakePng(kSide, kSide, rgba);
}

// A PNG converted with no option at all is scaled with Lanczos 3: the logo's
// 32-pixel image, as Pillow reads it back, against the float64 reference.
TEST_F(ConverterIcons, ALogoWithNoOptionsIsScaledByLanczos)
{
    const std::string logo = temp.WriteFile("logo.png", AntialiasedLogo());
    const auto run = RunConverter({logo});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const Bytes bytes = qvtest::ReadFileBytes(temp / "logo.ico");
    ASSERT_GE(bytes.size(), 6u + 16u);
    picture::ICONDIRENTRY entry{};
    std::memcpy(&entry, bytes.data() + 6, sizeof entry);
    const qvtest::PilImage pil =
        qvtest::RunPilScript("pil_icon_reference.py", {temp / "logo.ico", std::to_string(entry.dwImageOffset)}, 4);
    ASSERT_EQ(pil.status, qvtest::PilImage::Status::Decoded) << pil.message;
    ASSERT_EQ(pil.width, 32);
    ASSERT_EQ(pil.height, 32);
    RgbaImage icon;
    icon.width = pil.width;
    icon.height = pil.height;
    icon.pixels = pil.pixels;
    ExpectNear(Reference{"resample_reference.py", 0.3, 2, "lanczos"}, icon, 0, 0, 32, 32, logo);
}

// Enlarged a whole number of times on both axes, a picture becomes blocks of
// its own pixels with the smooth default too (a JPEG included, whose streamed
// scalers have no nearest pixel); a 1 x 1 picture, in either way, one colour.
TEST_F(ConverterIcons, WholeEnlargementsAreBlocksOfThePicturesPixels)
{
    std::vector<std::uint8_t> sprite;
    for (int i = 0; i < 16 * 16; ++i)
        sprite.insert(sprite.end(), {static_cast<std::uint8_t>(i * 7), static_cast<std::uint8_t>(i % 16 * 16),
                                     static_cast<std::uint8_t>(i % 3 ? 255 : 0),
                                     static_cast<std::uint8_t>(i % 5 ? 255 : 100)});
    temp.WriteFile("sprite.png", testsupport::MakePng(16, 16, sprite));
    testsupport::JpegShape photo;
    photo.width = 16;
    photo.height = 12;
    temp.WriteFile("small.jpg", testsupport::MakeJpeg(photo));
    temp.WriteFile("dot.png", testsupport::MakePng(1, 1, {200, 100, 50, 160}));
    temp.WriteFile("dot.bmp", testsupport::bmp24(1, 1, [](int, int) { return platform::RGB(200, 100, 50); }));
    const struct {
        const char* picture;
        std::vector<std::string> options;
        int size, top, block; // the fitted picture starts at row `top`; each source pixel is block x block
    } cases[] = {
        {"sprite.png", {}, 256, 0, 16},
        {"sprite.png", {"-f", "mitchell"}, 48, 0, 3},
        {"small.jpg", {"-b", "none"}, 64, 8, 4},
        {"small.jpg", {"-f", "lanczos"}, 32, 4, 2},
        {"dot.png", {}, 16, 0, 16},
        {"dot.png", {}, 48, 0, 48},
        {"dot.png", {}, 256, 0, 256},
        {"dot.bmp", {}, 16, 0, 16},
        {"dot.bmp", {}, 48, 0, 48},
        {"dot.bmp", {}, 256, 0, 256},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.picture) + " at " + std::to_string(c.size));
        std::vector<std::string> arguments = c.options;
        arguments.insert(arguments.end(), {"-s", std::to_string(c.size), "-o", temp / "big.ico", temp / c.picture});
        const auto run = RunConverter(arguments);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        const std::vector<RgbaImage> images = ReadBack(temp / "big.ico");
        ASSERT_EQ(images.size(), 1u);
        const RgbaImage& icon = images[0];
        bool blocks = true;
        for (int y = c.top; y < c.size - c.top && blocks; ++y)
            for (int x = 0; x < c.size && blocks; ++x)
                blocks = At(icon, x, y) == At(icon, x - x % c.block, y - (y - c.top) % c.block);
        EXPECT_TRUE(blocks);
        EXPECT_NE(At(icon, 0, c.top) & 0xFF, 0u) << "a transparent picture";
    }
}

// An icon file of one solid-coloured image per size, the colour telling which.
std::string IconOfSizes(const qvtest::TempFolder& temp, const std::vector<int>& sizes)
{
    std::vector<convert::IconEntry> entries;
    for (const int size : sizes) {
        RgbaImage image;
        image.width = image.height = size;
        for (int i = 0; i < size * size; ++i)
            image.pixels.insert(image.pixels.end(), {static_cast<std::uint8_t>(size % 256), 7, 9, 255});
        entries.push_back(size == 256 ? *convert::PngEntry(image) : convert::ClassicEntry(image));
    }
    const std::string path = temp / "sizes.ico";
    platform::TAtomicFileStream file(path);
    EXPECT_FALSE(convert::WriteIconEntries(entries, file));
    EXPECT_TRUE(file.Commit()) << file.Diagnostic();
    return path;
}

TEST_F(ConverterIcons, EachSizeTakesTheIconImageBestSuitedToIt)
{
    const std::string icon = IconOfSizes(temp, {32, 16, 256, 48});
    const auto run = RunConverter({"-s", "16", "-s", "20", "-s", "49", "-o", temp / "out.ico", icon});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::vector<RgbaImage> images = ReadBack(temp / "out.ico");
    ASSERT_EQ(images.size(), 3u);
    EXPECT_EQ(At(images[0], 8, 8), 0x100709FFu);
    EXPECT_EQ(At(images[1], 8, 8), 0x200709FFu);
    EXPECT_EQ(At(images[2], 8, 8), 0x000709FFu) << "from the 256 image";
}

// --- Every icon the converter writes reads back in the other programs. ---

// Quiet: the tools' own output would bury the test's.
int Shell(const std::string& command)
{
    return clitest::Shell(command + " >/dev/null 2>&1");
}

bool Installed(const std::string& program)
{
    return Shell("command -v " + program) == 0;
}

TEST_F(ConverterIcons, IconsReadBackInOtherProgramsAsInOurs)
{
    std::string why;
    const std::vector<std::string> names = testsupport::MakeRgbaFixtures(temp.path(), why);
    if (names.empty())
        GTEST_SKIP() << "no fixtures from PIL and ImageMagick: " << why;
    const struct {
        const char* name;
        std::vector<std::string> options;
        bool classic; // holds a classic image
    } cases[] = {
        {"default", {}, true},
        {"all PNG", {"--png"}, false},
        {"all classic", {"--bmp"}, true},
        {"on white, by area", {"-b", "white", "-f", "area"}, true},
        {"without a background, by Lanczos", {"-b", "none", "-f", "lanczos"}, true},
    };
    for (const char* picture : {"logo.png", "rgba-v5.bmp", "pil.ico", "photo.jpg"}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(picture) + ", " + c.name);
            const std::string icon = temp / "back.ico";
            std::vector<std::string> arguments = c.options;
            for (const char* size : {"16", "32", "48", "256"})
                arguments.insert(arguments.end(), {"-s", size});
            arguments.insert(arguments.end(), {"-o", icon, temp / picture});
            const auto run = RunConverter(arguments);
            ASSERT_EQ(run.exitCode, 0) << run.err;

            const std::vector<RgbaImage> ours = ReadBack(icon);
            ASSERT_EQ(ours.size(), 4u);
            const Bytes bytes = qvtest::ReadFileBytes(icon);
            for (std::size_t i = 0; i < ours.size(); ++i) {
                picture::ICONDIRENTRY entry{};
                std::memcpy(&entry, bytes.data() + 6 + 16 * i, sizeof entry);
                const qvtest::PilImage pil = qvtest::RunPilScript(
                    "pil_icon_reference.py", {icon, std::to_string(entry.dwImageOffset)}, 4);
                ASSERT_EQ(pil.status, qvtest::PilImage::Status::Decoded) << pil.message;
                EXPECT_TRUE(pil.pixels == ours[i].pixels) << "PIL reads image " << i << " otherwise";

                // ImageMagick: the same RGBA bytes.
                const std::string raw = temp / "magick.rgba";
                ASSERT_EQ(Shell("convert '" + icon + "[" + std::to_string(i) + "]' -depth 8 'RGBA:" + raw + "'"), 0);
                EXPECT_TRUE(qvtest::ReadFileBytes(raw) == ours[i].pixels) << "ImageMagick reads image " << i << " otherwise";
            }
            EXPECT_EQ(Shell("icotool -l '" + icon + "'"), 0);
            std::filesystem::create_directories(temp / "x");
            EXPECT_EQ(Shell("icotool -x -o '" + temp / "x" + "' '" + icon + "'"), 0) << "icotool -x";
            if (c.classic && Installed("gdk-pixbuf-csource")) {
                EXPECT_EQ(Shell("gdk-pixbuf-csource --raw '" + icon + "'"), 0) << "gdk-pixbuf";
            }
        }
    }
    if (!Installed("gdk-pixbuf-csource"))
        std::cout << "gdk-pixbuf-csource is not installed: the gdk-pixbuf read-back was left out\n";
}

} // namespace
