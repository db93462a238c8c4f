// Where the built converter puts a picture in its icon, as Pillow reads the
// icon back: the window's equal bands with a thin picture kept in 1 or 2 rows,
// and the own way's short side rounded to the nearest pixel.

#include "picture/ico_format.h"
#include "tests/cli/program_run.h"
#include "tests/support/bmp_fixtures.h"
#include "tests/support/file_contents.h"
#include "tests/support/jpeg_fixtures.h"
#include "tests/support/pil_reference.h"
#include "tests/support/png_fixtures.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Both the BMP fixture and ShownRows build this colour with platform::RGB, so a solid picture's
// shown pixels can be compared against it exactly.
constexpr std::uint8_t kRed = 0x20, kGreen = 0x60, kBlue = 0xA0;

// Every pixel has the same colour, so resizing can only soften the edges, never change the colour
// inside.
Bytes SolidBmp(int width, int height)
{
    return testsupport::bmp24(width, height, [](int, int) { return platform::RGB(kRed, kGreen, kBlue); });
}

Bytes SolidPng(int width, int height)
{
    // Row-major RGBA with alpha 255 everywhere, 4 bytes a pixel: a 400 x 10 banner is 16000 bytes.
    std::vector<std::uint8_t> rgba;
    for (int i = 0; i < width * height; ++i)
        rgba.insert(rgba.end(), {kRed, kGreen, kBlue, 255});
    return testsupport::MakePng(width, height, rgba);
}

Bytes BannerJpeg()
{
    // Same 400 x 10 shape as the other banners, but its colours are MakeJpeg's, which is why its
    // cases pass solid as false.
    return testsupport::MakeJpeg({.width = 400, .height = 10});
}

// The first image of `icon`, as Pillow reads it; Broken when the file has no directory entry.
qvtest::PilImage ReadBackWithPil(const std::string& icon)
{
    const Bytes bytes = qvtest::ReadFileBytes(icon);
    // An ICO starts with a 6-byte header followed by the first directory entry; a shorter file is
    // reported as Broken instead of being read past its end.
    if (bytes.size() < 6 + sizeof(picture::ICONDIRENTRY)) {
        qvtest::PilImage none;
        none.status = qvtest::PilImage::Status::Broken;
        none.message = "no directory entry";
        return none;
    }
    picture::ICONDIRENTRY entry{};
    // The entry is copied byte for byte, and only its image offset is used, so the script can find
    // the first image.
    std::memcpy(&entry, bytes.data() + 6, sizeof entry);
    return qvtest::RunPilScript("pil_icon_reference.py", {icon, std::to_string(entry.dwImageOffset)}, 4);
}

// "first..last" of the rows holding a pixel that is not fully transparent
// ("none" when no row does); `solid` also wants every such pixel opaque and of
// the fixtures' colour, and each row between first and last to hold one.
std::string ShownRows(const qvtest::PilImage& image, bool solid)
{
    int first = -1, last = -1;
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            // Only alpha 0 counts as not shown; a faint edge pixel still counts as shown.
            if (image.AlphaAt(x, y) == 0)
                continue;
            if (solid && (image.AlphaAt(x, y) != 255 || image.ColorAt(x, y) != platform::RGB(kRed, kGreen, kBlue)))
                return "a pixel of another colour at " + std::to_string(x) + "," + std::to_string(y);
            // Gaps are found when the next shown row arrives: if rows 7 and 9 are shown, then at y
            // = 9 last is 7, so the result is "a gap above row 9".
            if (first >= 0 && y > last + 1)
                return "a gap above row " + std::to_string(y);
            // Only the first shown pixel sets first; every shown pixel moves last.
            first = first < 0 ? y : first;
            last = y;
        }
    }
    return first < 0 ? "none" : std::to_string(first) + ".." + std::to_string(last);
}

TEST(ConverterFitting, AThinPictureIsNeverLostAndTheOwnWayRoundsToTheNearestRow)
{
    qvtest::TempFolder temp{"thin-picture"};
    const std::string bmpBanner = temp.WriteFile("banner.bmp", SolidBmp(400, 10));
    const std::string pngBanner = temp.WriteFile("banner.png", SolidPng(400, 10));
    const std::string jpegBanner = temp.WriteFile("banner.jpg", BannerJpeg());
    const std::string photo = temp.WriteFile("photo.png", SolidPng(300, 200));
    const struct {
        const char* what;
        std::vector<std::string> arguments;
        bool solid;
        const char* rows;
    } cases[] = {
        {"BMP banner, the window's way: 2 rows at 16", {"-s", "16", bmpBanner}, true, "7..8"},
        {"BMP banner, the window's way: 1 row at 15", {"-s", "15", bmpBanner}, true, "7..7"},
        {"BMP banner without a background: 1 row", {"-s", "16", "-b", "none", bmpBanner}, true, "7..7"},
        {"PNG banner, its own way: 1 row", {"-s", "16", pngBanner}, true, "7..7"},
        {"PNG banner on white: 2 rows", {"-s", "16", "-b", "white", pngBanner}, true, "7..8"},
        {"JPEG banner, the window's way", {"-s", "16", jpegBanner}, false, "7..8"},
        {"JPEG banner without a background", {"-s", "16", "-b", "none", jpegBanner}, false, "7..7"},
        {"JPEG banner without a background by nearest pixel",
         {"-s", "16", "-b", "none", "-f", "nearest", jpegBanner},
         false,
         "7..7"},
        {"300 x 200, its own way: 11 rows", {"-s", "16", photo}, true, "2..12"},
        {"300 x 200 on white: 12 rows", {"-s", "16", "-b", "white", photo}, true, "2..13"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string icon = temp / "out.ico";
        // The output option comes first, so each case's own options and file follow it.
        std::vector<std::string> arguments = {"-o", icon};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        const auto run = clitest::RunConverter(arguments);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        const qvtest::PilImage pil = ReadBackWithPil(icon);
        // If Pillow is missing, no case can be checked, so the first such read skips the whole
        // test.
        if (pil.status == qvtest::PilImage::Status::Unavailable)
            GTEST_SKIP() << "PIL is needed to read the icons back: " << pil.message;
        ASSERT_EQ(pil.status, qvtest::PilImage::Status::Decoded) << pil.message;
        EXPECT_EQ(ShownRows(pil, c.solid), c.rows);
    }
}

// A portrait picture keeps its columns the same way.
TEST(ConverterFitting, ATallBannerKeepsTheMiddleColumns)
{
    qvtest::TempFolder temp{"thin-picture"};
    const std::string tall = temp.WriteFile("tall.bmp", SolidBmp(10, 400));
    // With white, the 10-column picture takes the two middle columns, 7 and 8; without a
    // background, it takes the one column 7.
    for (const auto& [background, columns] : {std::pair{"white", std::vector<int>{7, 8}}, {"none", {7}}}) {
        SCOPED_TRACE(background);
        const std::string icon = temp / "tall.ico";
        const auto run = clitest::RunConverter({"-s", "16", "-b", background, "-o", icon, tall});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        const qvtest::PilImage pil = ReadBackWithPil(icon);
        if (pil.status == qvtest::PilImage::Status::Unavailable)
            GTEST_SKIP() << "PIL is needed to read the icons back: " << pil.message;
        ASSERT_EQ(pil.status, qvtest::PilImage::Status::Decoded) << pil.message;
        // Every pixel is checked, so each of the 16 rows must be opaque in the shown columns and
        // transparent everywhere else.
        for (int y = 0; y < 16; ++y) {
            for (int x = 0; x < 16; ++x) {
                const bool shown = std::find(columns.begin(), columns.end(), x) != columns.end();
                ASSERT_EQ(pil.AlphaAt(x, y), shown ? 255 : 0) << x << "," << y;
            }
        }
    }
}

} // namespace
