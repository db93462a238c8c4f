// Every size of one picture comes from one reading of it: the built converter
// run under strace, which lists every file the process opens, opens the
// picture once for four sizes, whatever its format and the way asked for,
// after the one short open that reads its first bytes to choose the reader;
// and the SVG module, with librsvg and the libraries it brings, is loaded for
// an SVG alone.

#include "tests/cli/program_run.h"
#include "tests/support/bmp_fixtures.h"
#include "tests/support/file_contents.h"
#include "tests/support/ico_fixtures.h"
#include "tests/support/jpeg_fixtures.h"
#include "tests/support/pcx_fixtures.h"
#include "tests/support/png_fixtures.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

using clitest::Shell;

// How many of the opens strace logged name `path` and succeeded.
int OpensOf(const std::string& log, const std::string& path)
{
    int opens = 0;
    std::size_t at = 0;
    const std::string quoted = '"' + path + '"';
    while ((at = log.find(quoted, at)) != std::string::npos) {
        const std::size_t end = log.find('\n', at);
        const std::string rest = log.substr(at, end == std::string::npos ? std::string::npos : end - at);
        opens += rest.find("= -1") == std::string::npos ? 1 : 0;
        at += quoted.size();
    }
    return opens;
}

constexpr std::string_view kDrawing = R"(<svg xmlns="http://www.w3.org/2000/svg" width="200" height="150">
  <circle cx="100" cy="75" r="60" fill="#3060c0"/></svg>)";

Bytes Text(std::string_view text)
{
    return Bytes(text.begin(), text.end());
}

// The lines of the strace log `trace` run on the converter with `arguments`;
// empty when strace cannot trace here.
std::string OpensOfRun(const std::string& log, const std::string& arguments)
{
    const int status = Shell(clitest::TracedConverter("openat,open", log, "-q " + arguments) + " 2>/dev/null");
    const std::string opens = qvtest::ReadFileText(log);
    EXPECT_TRUE(status == 0 || opens.empty()) << "exit status " << status;
    return opens;
}

Bytes RgbaPattern(int width, int height)
{
    Bytes rgba;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            rgba.insert(rgba.end(), {static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y * 2),
                                     static_cast<std::uint8_t>(x ^ y), static_cast<std::uint8_t>(x < 20 ? 0 : 255)});
    return rgba;
}

TEST(OneDecode, FourSizesReadThePictureOnce)
{
    if (Shell("command -v strace >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "strace is not installed";
    const qvtest::TempFolder folder("one-decode");
    std::vector<std::uint32_t> pcxPixels(200 * 150);
    for (std::size_t i = 0; i < pcxPixels.size(); ++i)
        pcxPixels[i] = static_cast<std::uint32_t>(i * 0x030507);
    const struct {
        const char* name;
        Bytes bytes;
        std::vector<std::string> options;
    } cases[] = {
        {"streamed.png", testsupport::MakePng(200, 150, RgbaPattern(200, 150)), {}},
        {"on-white.png", testsupport::MakePng(200, 150, RgbaPattern(200, 150)), {"-b", "white", "-f", "area"}},
        {"drawing.bmp", testsupport::bmp24(200, 150, [](int x, int y) { return x * 9u + y * 700u; }), {}},
        {"drawing-own.bmp", testsupport::bmp24(200, 150, [](int x, int y) { return x * 9u + y * 700u; }),
         {"-b", "none"}},
        {"smooth.jpg", testsupport::MakeJpeg({.width = 200, .height = 150}), {"-f", "lanczos"}},
        {"nearest.jpg", testsupport::MakeJpeg({.width = 200, .height = 150}), {}},
        {"own-nearest.jpg", testsupport::MakeJpeg({.width = 200, .height = 150}), {"-b", "none", "-f", "nearest"}},
        {"window.ico", testsupport::IconOfWidths({16, 32, 48}), {"-b", "white"}},
        {"own.ico", testsupport::IconOfWidths({16, 32, 48}), {}},
        {"colours.pcx", testsupport::pcx(testsupport::PcxKind::TrueColour, 200, 150, pcxPixels), {}},
        {"drawing.svg", Text(kDrawing), {}},
        {"drawing-trimmed.svg", Text(kDrawing), {"--trim"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string picture = folder.WriteFile(c.name, c.bytes);
        std::string arguments;
        for (const std::string& option : c.options)
            arguments += option + " ";
        arguments += "-s 16 -s 32 -s 48 -s 256 -o '" + (folder / "out.ico") + "' '" + picture + "'";
        const std::string opens = OpensOfRun(folder / "opens.log", arguments);
        if (opens.empty())
            GTEST_SKIP() << "strace cannot trace here";
        EXPECT_TRUE(std::filesystem::is_regular_file(folder / "out.ico"));
        // One open reads the few bytes that tell the format (the readers
        // open files by name, so they cannot share it); one reads the picture.
        EXPECT_EQ(OpensOf(opens, picture), 2) << opens;
        std::filesystem::remove(folder / "out.ico");
    }
}

// Each module, and the library it alone links, is loaded for a picture of its
// own format and for no other: a JPEG or PNG starts as it did before them.
TEST(OneDecode, EachModuleIsLoadedForItsOwnFormatAlone)
{
    if (Shell("command -v strace >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "strace is not installed";
    if (Shell("command -v convert >/dev/null 2>&1 && command -v cwebp >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "ImageMagick's convert or cwebp (package webp) is not installed";
    const qvtest::TempFolder folder("one-decode");
    folder.WriteFile("drawing.png", testsupport::MakePng(200, 150, RgbaPattern(200, 150)));
    // The other formats made from the PNG by their own tools.
    ASSERT_EQ(Shell("cd '" + folder.path().string() +
                    "' && convert drawing.png drawing.gif && convert drawing.png drawing.tif"
                    " && cwebp -quiet drawing.png -o drawing.webp"),
              0);
    const struct {
        const char* module; // with its library
        const char* library;
    } modules[] = {
        {"qvtarvel-svg.so", "librsvg"},
        {"qvtarvel-webp.so", "libwebp"},
        {"qvtarvel-gif.so", "libgif"},
        {"qvtarvel-tiff.so", "libtiff"},
    };
    const struct {
        const char* name;
        const char* module; // the one loaded; null for none
    } cases[] = {
        {"photo.jpg", nullptr},   {"drawing.png", nullptr},       {"drawing.svg", "qvtarvel-svg.so"},
        {"drawing.gif", "qvtarvel-gif.so"}, {"drawing.webp", "qvtarvel-webp.so"}, {"drawing.tif", "qvtarvel-tiff.so"},
    };
    folder.WriteFile("photo.jpg", testsupport::MakeJpeg({.width = 200, .height = 150}));
    folder.WriteFile("drawing.svg", Text(kDrawing));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string picture = folder / c.name;
        const std::string opens =
            OpensOfRun(folder / "opens.log", "-s 16 -s 256 -o '" + (folder / "out.ico") + "' '" + picture + "'");
        if (opens.empty())
            GTEST_SKIP() << "strace cannot trace here";
        EXPECT_TRUE(std::filesystem::is_regular_file(folder / "out.ico"));
        for (const auto& m : modules) {
            const bool own = c.module != nullptr && std::string_view(c.module) == m.module;
            EXPECT_EQ(opens.find(m.module) != std::string::npos, own) << m.module << "\n" << opens;
            if (c.module == nullptr) {
                EXPECT_EQ(opens.find(m.library), std::string::npos) << m.library << "\n" << opens;
            }
        }
        std::filesystem::remove(folder / "out.ico");
    }
}

} // namespace
