// The converter reads a picture by what its first bytes say it is, whatever
// its name: a PNG named .jpg or .dat is made as the PNG it is (its own
// transparency, which Pillow reads back from the icon), a JPEG named .png as
// a JPEG (the window's way), each byte for byte as under its own name. The
// name decides only where the bytes say nothing (PCX); a file that neither
// places is refused with one line.

#include "tests/cli/icon_run.h"
#include "tests/cli/program_run.h"
#include "tests/support/bmp_fixtures.h"
#include "tests/support/jpeg_fixtures.h"
#include "tests/support/pcx_fixtures.h"
#include "tests/support/png_fixtures.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// 32 x 32: the left half fully transparent, the right half opaque red.
Bytes HalfTransparentPng()
{
    Bytes rgba;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            rgba.insert(rgba.end(), {255, 0, 0, static_cast<std::uint8_t>(x < 16 ? 0 : 255)});
    return testsupport::MakePng(32, 32, rgba);
}

TEST(ReadByContent, APictureUnderAnotherNameIsMadeAsUnderItsOwn)
{
    const qvtest::TempFolder folder("qv-content");
    const Bytes png = HalfTransparentPng();
    const Bytes jpeg = testsupport::MakeJpeg({.width = 60, .height = 40});
    const Bytes bmp = testsupport::bmp24(30, 20, [](int x, int y) { return platform::COLORREF(x * 8 + y * 0x0900); });
    const struct {
        const char* name;     // the name the bytes are given
        const char* ownName;  // a name of their own format
        const Bytes& bytes;
    } cases[] = {
        {"phone.jpg", "phone.png", png},  {"photo.dat", "photo.png", png},  {"photo.png", "photo.jpg", jpeg},
        {"photo.jpe", "photo.jpg", jpeg}, {"photo.jfif", "photo.jpg", jpeg}, {"camera.dat", "camera.jpg", jpeg},
        {"drawing.png", "drawing.bmp", bmp},
    };
    const std::vector<std::string> sizes = {"-s", "16", "-s", "32"};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const clitest::IconBytes renamed = clitest::IconOf(folder, c.name, c.bytes, sizes);
        ASSERT_FALSE(renamed.empty());
        EXPECT_EQ(renamed, clitest::IconOf(folder, c.ownName, c.bytes, sizes));
    }
}

TEST(ReadByContent, APngNamedAsAJpegKeepsItsTransparency)
{
    const qvtest::TempFolder folder("qv-content");
    for (const char* name : {"phone.jpg", "download.dat"}) {
        SCOPED_TRACE(name);
        const clitest::IconBytes icon = clitest::IconOf(folder, name, HalfTransparentPng(), {"-s", "32"});
        const std::vector<qvtest::PilImage> images = clitest::ImagesByPil(folder, icon);
        ASSERT_FALSE(images.empty());
        if (images.front().status == qvtest::PilImage::Status::Unavailable)
            GTEST_SKIP() << images.front().message;
        ASSERT_EQ(images.front().status, qvtest::PilImage::Status::Decoded) << images.front().message;
        const qvtest::PilImage& image = images.front();
        ASSERT_EQ(image.width, 32);
        EXPECT_EQ(image.AlphaAt(4, 16), 0);
        EXPECT_EQ(image.AlphaAt(28, 16), 255);
        EXPECT_EQ(image.ColorAt(28, 16), 0x0000FFu);
    }
}

TEST(ReadByContent, AFileNeitherItsBytesNorItsNamePlaceIsRefused)
{
    const qvtest::TempFolder folder("qv-content");
    const Bytes pcx = testsupport::pcx(testsupport::PcxKind::TrueColour, 4, 4, std::vector<std::uint32_t>(16, 0x123456));
    const struct {
        const char* name;
        Bytes bytes;
    } cases[] = {
        {"noise.dat", {'n', 'o', 't', ' ', 'a', ' ', 'p', 'i', 'c', 't', 'u', 'r', 'e'}},
        {"short.dat", {0x89, 'P'}}, // the start of a PNG's signature is no PNG
        {"paint.dat", pcx},         // a PCX's one-byte start says too little
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = folder.WriteFile(c.name, c.bytes);
        const clitest::ProgramRun run = clitest::RunConverter({"-q", "-o", folder / "out.ico", path});
        EXPECT_EQ(run.exitCode, 1);
        const std::vector<std::string> lines = clitest::Lines(run.err);
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.front(), "qvtarvel-convert: " + path +
                                     ": unsupported format: no reader takes .dat pictures (supported: .bmp .ico .cur "
                                     ".pcx .jpg .jpeg .jpe .jfif .png .svg .svgz .webp .gif .tif .tiff)");
    }
    // Named as what it is, the same PCX converts.
    const std::string named = folder.WriteFile("paint.pcx", pcx);
    EXPECT_EQ(clitest::RunConverter({"-q", "-o", folder / "out.ico", named}).exitCode, 0);
}

} // namespace
