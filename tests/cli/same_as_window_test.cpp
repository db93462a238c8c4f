// One picture at one size gives the same .ico file, byte for byte, as the
// window's chain: the picture loader element, the preview painted into an
// N x N capture, the capture store, the icon element's doBitmapToIcon and doSave.
// The preview control and the capture have no elements yet, so the probe that
// receives the loader's bitmap stands in for them with the preview's painting
// routine into a device bitmap of N x N, as the capture would hold it; the
// loader, the store and the icon are the real elements.

#include "convert/icon_pixels.h"
#include "elements/bitmap_store.h"
#include "elements/icon.h"
#include "elements/picture_stream.h"
#include "icon/icon_maker.h"
#include "icon/icon_object.h"
#include "icon/preview_painter.h"
#include "picture/ico_format.h"
#include "picture/picture_loader.h"
#include "picture/rgba/ico_reader.h"
#include "picture/rgba/png_reader.h"
#include "picture/raster_bitmap.h"
#include "tests/cli/program_run.h"
#include "tests/elements/harness/scheme_harness.h"
#include "tests/support/bmp_fixtures.h"
#include "tests/support/file_contents.h"
#include "tests/support/ico_fixtures.h"
#include "tests/support/jpeg_fixtures.h"
#include "tests/support/pcx_fixtures.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <span>
#include <string>
#include <vector>

namespace {

using elements::TData;
using picture::TRasterBitmap;
using platform::RGB;

// The icon file the window's chain writes for `picture` at size x size.
std::vector<std::uint8_t> WindowIcon(const std::string& picture, int size, const std::string& icon)
{
    schemetest::SchemeHarness h;
    auto& loader = h.Add<elements::THIPictureStream>();
    auto& preview = h.Probe("preview");
    auto& store = h.Add<elements::THIBitmap>();
    auto& maker = h.Add<elements::THIIcon>();
    h.Connect(loader, "onLoad", preview, "doIn");
    preview.OnReceive = [&](TData& value) {
        TRasterBitmap* const loaded = elements::ValueToBitmap(value);
        ASSERT_NE(loaded, nullptr);
        const auto capture = TRasterBitmap::CreateDeviceBitmap(size, size);
        icon::PaintPreview(capture->GetCanvas()->Handle(), platform::RECT{0, 0, size, size}, *loaded, 0xFFFFFFu);
        h.Send(store, "doLoad", TData::Bitmap(capture.get()));
    };
    h.Start();
    h.Send(loader, "doLoad", TData::Text(picture));
    h.Send(maker, "doBitmapToIcon", h.Ask(store, "Bitmap"));
    h.Send(maker, "doSave", TData::Text(icon));
    return qvtest::ReadFileBytes(icon);
}

// An icon file of one size x size image, a red disc on white (transparent) corners.
std::vector<std::uint8_t> IcoPicture(const qvtest::TempFolder& temp, int size)
{
    const auto bitmap = TRasterBitmap::CreateDeviceBitmap(size, size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const int dx = 2 * x + 1 - size, dy = 2 * y + 1 - size;
            bitmap->WritePixel(x, y, dx * dx + dy * dy < size * size ? RGB(200, 10 + x, 10 + y) : RGB(255, 255, 255));
        }
    icon::TIconObject icon;
    icon.SetHandle(icon::MakeIconFromBitmap(*bitmap, 0xFFFFFFu).Release());
    const std::string path = temp / "made-for-input.ico";
    icon.SaveToFile(path);
    return qvtest::ReadFileBytes(path);
}

// An icon of an 8-bit and a 32-bit image of 32 pixels and a 32-bit one of 16:
// the window picks one; its own way, the deepest of each size.
std::vector<std::uint8_t> DepthsIcoPicture()
{
    testsupport::IcoImageFixture indexed;
    indexed.size = 32;
    indexed.bitCount = 8;
    indexed.colours = {{255, 255, 255, 0}, {40, 90, 200, 0}, {10, 160, 30, 0}};
    indexed.pixel = [](int x, int y) { return static_cast<std::uint32_t>((x / 8 + y / 8) % 3); };
    indexed.transparent = [](int x, int y) { return x < 2 || y < 2; };
    testsupport::IcoImageFixture soft;
    soft.size = 32;
    soft.pixel = [](int x, int y) { return static_cast<std::uint32_t>(x * 8) << 24 | 0xC02020u | y; };
    testsupport::IcoImageFixture small;
    small.pixel = [](int x, int y) { return 0xFF000000u | static_cast<std::uint32_t>(x * 16 + y); };
    testsupport::IcoFileFixture file;
    file.images = {indexed, soft, small};
    return testsupport::MakeIco(file);
}

// The RGBA pixels of an icon file's one image: a PNG one decoded, a classic
// one with its alpha from the AND mask (the window's icons have no other), 0,
// 0, 0, 0 where transparent.
std::vector<std::uint8_t> OnlyImagePixels(const std::vector<std::uint8_t>& file, bool png)
{
    picture::ICONDIRENTRY entry{};
    if (file.size() < 22)
        return {};
    std::memcpy(&entry, file.data() + 6, sizeof entry);
    const std::span<const std::uint8_t> image(file.data() + entry.dwImageOffset, entry.dwBytesInRes);
    platform::Expected<picture::RgbaImage> pixels = png ? picture::ReadPng(image) : picture::DecodeIconDib(image, true);
    EXPECT_TRUE(pixels) << pixels.Diagnostic();
    if (!pixels)
        return {};
    for (std::size_t i = 0; i < pixels->pixels.size(); i += 4)
        if (pixels->pixels[i + 3] == 0)
            std::fill_n(&pixels->pixels[i], 4, 0);
    return pixels->pixels;
}

// JPEGs both tests below convert: a tall gray one and a wide progressive one.
// The converter streams JPEGs, skipping the rows it does not sample (all but grayscale).
constexpr testsupport::JpegShape kTallGray{.width = 17, .height = 300, .kind = testsupport::JpegKind::Gray};
constexpr testsupport::JpegShape kWideProgressive{.width = 333, .height = 201, .progressive = true};

TEST(CliSameAsWindow, OnePictureAtOneSizeGivesTheWindowsBytes)
{
    qvtest::TempFolder temp;
    // White areas around a coloured middle, so the mask has both values.
    const auto framed = [](int w, int h) {
        return [=](int x, int y) {
            const bool middle = x > w / 5 && x < w - w / 5 && y > h / 5 && y < h - h / 5;
            return middle ? RGB(x * 7, y * 5, 0x40) : RGB(255, 255, 255);
        };
    };
    std::vector<std::uint32_t> pcxPixels;
    for (int i = 0; i < 30 * 20; ++i)
        pcxPixels.push_back(i % 7 == 0 ? 0xFFFFFFu : RGB(i % 30 * 8, i / 30 * 12, 0x90));
    testsupport::JpegShape jpeg;
    jpeg.width = 40;
    jpeg.height = 25;
    // A later scan names a component the frame does not have: the decode stops
    // with an error part-way, and the converter falls back to what the whole
    // picture's reader keeps.
    testsupport::Bytes broken = testsupport::MakeJpeg(kWideProgressive);
    broken[testsupport::FindMarker(broken, 0xDA, 2) + 5] = 0x77;
    testsupport::JpegShape cmyk;
    cmyk.width = 120;
    cmyk.height = 90;
    cmyk.kind = testsupport::JpegKind::Cmyk;

    const struct {
        const char* name;
        testsupport::Bytes bytes;
        int size;
    } cases[] = {
        {"landscape.bmp", testsupport::bmp24(192, 108, framed(192, 108)), 72},
        {"portrait.bmp", testsupport::bmp24(33, 100, framed(33, 100)), 32},
        {"square.bmp", testsupport::bmp24(20, 20, framed(20, 20)), 256},
        {"indexed.bmp",
         testsupport::bmp8(7, 5, testsupport::DistinctColours(16), [](int x, int y) { return (x + y) % 16; }), 16},
        {"line.bmp", testsupport::bmp24(500, 1, framed(500, 1)), 48}, // kept in 2 rows, all white
        {"colours.pcx", testsupport::pcx(testsupport::PcxKind::TrueColour, 30, 20, pcxPixels), 24},
        {"photo.jpg", testsupport::MakeJpeg(jpeg), 32},
        {"gray.jpeg", testsupport::MakeJpeg(kTallGray), 48},
        {"progressive.jpg", testsupport::MakeJpeg(kWideProgressive), 128},
        {"cmyk.jpg", testsupport::MakeJpeg(cmyk), 16},
        {"broken.jpg", broken, 48},
        {"disc.ico", IcoPicture(temp, 32), 48},
        {"depths.ico", DepthsIcoPicture(), 32},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(c.size));
        const std::string picture = temp.WriteFile(c.name, c.bytes);
        const std::vector<std::uint8_t> window = WindowIcon(picture, c.size, temp / "window.ico");
        ASSERT_FALSE(window.empty()) << "the window's chain wrote nothing";

        const std::string converted = temp / "converted.ico";
        // The window's way asked for by name, stored in the window's layout: the same bytes at every size.
        const auto run = clitest::RunConverter(
            {"-s", std::to_string(c.size), "-b", "white", "-f", "nearest", "--bmp", "-o", converted, picture});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_TRUE(qvtest::ReadFileBytes(converted) == window) << "the converter's icon differs from the window's";

        // By default too; at 256 the same pixels, PNG-compressed. An icon keeps
        // its own transparency by default: the bytes of -b none.
        const bool icon = std::string(c.name).ends_with(".ico");
        const auto byDefault = clitest::RunConverter({"-s", std::to_string(c.size), "-o", converted, picture});
        ASSERT_EQ(byDefault.exitCode, 0) << byDefault.err;
        const std::vector<std::uint8_t> bytes = qvtest::ReadFileBytes(converted);
        if (icon) {
            const std::string own = temp / "own.ico";
            const auto none = clitest::RunConverter({"-s", std::to_string(c.size), "-b", "none", "-o", own, picture});
            ASSERT_EQ(none.exitCode, 0) << none.err;
            EXPECT_TRUE(bytes == qvtest::ReadFileBytes(own)) << "the default differs from the icon's own way";
        } else if (c.size < 256) {
            EXPECT_TRUE(bytes == window) << "the default differs from the window's icon";
        } else {
            EXPECT_EQ(OnlyImagePixels(bytes, true), OnlyImagePixels(window, false));
        }

        // The picture's own transparency, fitted its own way (so its rows are not
        // the window's): nothing keyed (an icon keeps its own alpha), the bands
        // beside it transparent.
        const auto none = clitest::RunConverter(
            {"-s", std::to_string(c.size), "-b", "none", "-f", "nearest", "--bmp", "-o", converted, picture});
        ASSERT_EQ(none.exitCode, 0) << none.err;
        const std::vector<std::uint8_t> own = OnlyImagePixels(qvtest::ReadFileBytes(converted), false);
        ASSERT_EQ(own.size(), static_cast<std::size_t>(c.size) * static_cast<std::size_t>(c.size) * 4);
        const picture::TPictureLoad load = picture::LoadPicture(picture);
        ASSERT_TRUE(load.Shown());
        const platform::RECT fitted = convert::OwnFittedRect(load.Bitmap->Width(), load.Bitmap->Height(), c.size);
        const bool ownAlpha = icon;
        for (int y = 0; y < c.size; ++y) {
            for (int x = 0; x < c.size; ++x) {
                const bool inside = x >= fitted.left && x < fitted.right && y >= fitted.top && y < fitted.bottom;
                if (inside && ownAlpha)
                    continue;
                ASSERT_EQ(own[(static_cast<std::size_t>(y) * static_cast<std::size_t>(c.size) + x) * 4 + 3],
                          inside ? 255 : 0)
                    << "pixel " << x << ", " << y;
            }
        }
    }
}

// A JPEG seen turned (its EXIF orientation) is painted upright by the window;
// the converter, sampling the stored rows it needs, gives the same bytes for
// every orientation, fit and row form.
TEST(CliSameAsWindow, TurnedJpegsGiveTheWindowsBytes)
{
    qvtest::TempFolder temp;
    testsupport::JpegShape colour;
    colour.width = 40;
    colour.height = 25;
    testsupport::JpegShape cmyk;
    cmyk.width = 30;
    cmyk.height = 50;
    cmyk.kind = testsupport::JpegKind::Cmyk;
    const struct {
        const char* name;
        testsupport::JpegShape shape;
        std::vector<int> sizes;
    } pictures[] = {
        {"colour", colour, {16, 37, 64}}, // fitted smaller, odd, and stretched larger
        {"gray", kTallGray, {24, 48}},    // every row decoded for the dithering
        {"progressive", kWideProgressive, {48, 128}},
        {"cmyk", cmyk, {32}},
    };
    for (const auto& p : pictures) {
        const testsupport::Bytes stored = testsupport::MakeJpeg(p.shape);
        for (int orientation = 1; orientation <= 8; ++orientation) {
            const std::string picture = temp.WriteFile(std::string(p.name) + std::to_string(orientation) + ".jpg",
                                                       testsupport::WithExifOrientation(stored, orientation));
            for (const int size : p.sizes) {
                SCOPED_TRACE(std::string(p.name) + " in orientation " + std::to_string(orientation) + " at " +
                             std::to_string(size));
                const std::vector<std::uint8_t> window = WindowIcon(picture, size, temp / "window.ico");
                ASSERT_FALSE(window.empty()) << "the window's chain wrote nothing";
                const std::string converted = temp / "converted.ico";
                const auto run = clitest::RunConverter({"-s", std::to_string(size), "-o", converted, picture});
                ASSERT_EQ(run.exitCode, 0) << run.err;
                EXPECT_TRUE(qvtest::ReadFileBytes(converted) == window)
                    << "the converter's icon differs from the window's";
            }
        }
    }
}

} // namespace
