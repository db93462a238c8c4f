// Conformance of JPEG reading over the public collection of JPEG files from
// other programs. Each file's frame header decides what the picture loader
// must give (a bitmap of the header's size and format, or none), and the
// pixels are compared with djpeg, libjpeg's own command-line decoder, run with
// the reader's parameters. A file whose EXIF orientation says it is seen
// turned must load upright: its size and djpeg's pixels turned as the tag says.

#include "picture/picture_loader.h"
#include "picture/raster_bitmap.h"
#include "tests/support/file_contents.h"
#include "tests/support/jpeg_fixtures.h"
#include "tests/support/public_testdata.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;
using testsupport::Bytes;

const fs::path kJpegRoot = qvtest::PublicFolder("jpeg");
constexpr std::uint64_t kMaxPixels = std::uint64_t{1} << 27; // the reader's limit

// What loading a file must give, from its own bytes.
struct Expectation {
    bool loads = false;
    std::string why; // the rule that decides a failure
    int width = 0;
    int height = 0;
    int components = 0;
    bool adobe = false; // Adobe's APP14 marker: CMYK samples are stored inverted
    int orientation = 1; // the EXIF tag's value; 5 to 8 exchange width and height
};

// The orientation tag of IFD0 in the first EXIF APP1 marker, read here from
// the bytes as the TIFF layout defines them; 1 when there is none or it is
// not 1 to 8.
int ExifOrientationOf(const Bytes& file)
{
    const std::size_t app1 = testsupport::FindMarker(file, 0xE1);
    if (app1 == Bytes::size_type(-1) || app1 + 4 > file.size())
        return 1;
    const std::size_t end = std::min(file.size(), app1 + 2 + (file[app1 + 2] << 8 | file[app1 + 3]));
    const std::size_t tiff = app1 + 10; // after the length and "Exif\0\0"
    if (tiff + 8 > end || !std::equal(file.begin() + app1 + 4, file.begin() + app1 + 8, "Exif"))
        return 1;
    const bool big = file[tiff] == 'M';
    auto read = [&](std::size_t at, int bytes) -> std::uint32_t {
        std::uint32_t v = 0;
        for (int i = 0; i < bytes; ++i)
            v |= std::uint32_t{file[at + (big ? bytes - 1 - i : i)]} << (8 * i);
        return v;
    };
    const std::size_t ifd = tiff + read(tiff + 4, 4);
    if (ifd + 2 > end)
        return 1;
    const std::uint32_t entries = read(ifd, 2);
    for (std::uint32_t i = 0; i < entries && ifd + 2 + 12 * (i + 1) <= end; ++i) {
        const std::size_t entry = ifd + 2 + 12 * i;
        if (read(entry, 2) == 0x0112) {
            const std::uint32_t value = read(entry + 8, 2);
            return value >= 1 && value <= 8 ? static_cast<int>(value) : 1;
        }
    }
    return 1;
}

// The stored pixel shown at (x, y) of the upright picture, for a stored
// picture of w x h, as the EXIF orientation values are defined.
std::pair<int, int> StoredPixel(int orientation, int w, int h, int x, int y)
{
    switch (orientation) {
    case 2: return {w - 1 - x, y};
    case 3: return {w - 1 - x, h - 1 - y};
    case 4: return {x, h - 1 - y};
    case 5: return {y, x};
    case 6: return {y, h - 1 - x};
    case 7: return {w - 1 - y, h - 1 - x};
    case 8: return {w - 1 - y, x};
    default: return {x, y};
    }
}

bool HasAdobeMarker(const Bytes& file)
{
    for (int n = 0;; ++n) {
        const std::size_t at = testsupport::FindMarker(file, 0xEE, n);
        if (at == Bytes::size_type(-1))
            return false;
        if (at + 9 <= file.size() && std::equal(file.begin() + at + 4, file.begin() + at + 9, "Adobe"))
            return true;
    }
}

Expectation Classify(const Bytes& file)
{
    Expectation e;
    auto fails = [&](std::string why) {
        e.loads = false;
        e.why = std::move(why);
        return e;
    };
    if (file.size() < 2 || file[0] != 0xFF || file[1] != 0xD8)
        return fails("no start-of-image marker");
    const std::size_t frame = testsupport::FindFrame(file);
    if (frame == Bytes::size_type(-1) || frame + 10 > file.size())
        return fails("no frame header");
    const std::uint8_t type = file[frame + 1];
    const int precision = file[frame + 4];
    e.height = file[frame + 5] << 8 | file[frame + 6];
    e.width = file[frame + 7] << 8 | file[frame + 8];
    e.components = file[frame + 9];
    e.adobe = HasAdobeMarker(file);
    e.orientation = ExifOrientationOf(file);
    // Huffman or arithmetic, sequential or progressive: SOF0-2 and SOF9-10.
    if (type != 0xC0 && type != 0xC1 && type != 0xC2 && type != 0xC9 && type != 0xCA)
        return fails("a lossless or hierarchical frame, which libjpeg does not decode");
    if (precision != 8)
        return fails(std::to_string(precision) + "-bit samples; libjpeg here decodes 8-bit ones");
    if (e.width == 0 || e.height == 0)
        return fails("an empty picture");
    if (e.components != 1 && e.components != 3 && e.components != 4)
        return fails(std::to_string(e.components) + " components in no known colour space");
    if (std::uint64_t(e.width) * e.height > kMaxPixels)
        return fails("more pixels than the reader decodes");
    e.loads = true;
    return e;
}

// A picture from djpeg: P5 (gray) or P6 (red, green, blue), maxval 255.
struct Pnm {
    int width = 0;
    int height = 0;
    int channels = 0;
    Bytes samples;
};

bool HaveDjpeg() { return std::system("command -v djpeg >/dev/null 2>&1") == 0; }

std::string ShellQuoted(const std::string& text)
{
    std::string quoted = "'";
    for (char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// djpeg with the reader's parameters: its defaults are the library's (full
// size, islow DCT, fancy upsampling, block smoothing, Floyd–Steinberg), and
// grayscale pictures are quantised to 236 grays as the reader does. CMYK
// pictures come out as red, green, blue computed from inverted (Adobe) samples.
bool RunDjpeg(const fs::path& file, bool gray, Pnm& pnm)
{
    const std::string command =
        std::string("djpeg -pnm ") + (gray ? "-colors 236 " : "") + ShellQuoted(file.string()) + " 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return false;
    Bytes output;
    unsigned char buffer[65536];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        output.insert(output.end(), buffer, buffer + n);
    pclose(pipe);

    std::string text(output.begin(), output.begin() + static_cast<std::ptrdiff_t>(std::min<std::size_t>(output.size(), 64)));
    std::istringstream header(text);
    std::string magic;
    int maxval = 0;
    if (!(header >> magic >> pnm.width >> pnm.height >> maxval) || maxval != 255 || (magic != "P5" && magic != "P6"))
        return false;
    pnm.channels = magic == "P5" ? 1 : 3;
    const std::size_t start = static_cast<std::size_t>(header.tellg()) + 1;
    const std::size_t size = static_cast<std::size_t>(pnm.width) * pnm.height * pnm.channels;
    if (output.size() < start + size)
        return false;
    pnm.samples.assign(output.begin() + static_cast<std::ptrdiff_t>(start),
                       output.begin() + static_cast<std::ptrdiff_t>(start + size));
    return true;
}

// Pixels against djpeg's, exactly: the same library decodes with the same
// parameters, so no tolerance is allowed. Returns what was compared.
std::string ComparePixels(picture::TRasterBitmap& bitmap, const Expectation& expected, const fs::path& path)
{
    if (!HaveDjpeg())
        return "pixels not compared (djpeg is not installed)";
    if (expected.components == 4 && !expected.adobe)
        return "pixels not compared (djpeg takes every CMYK picture as inverted)";
    Pnm pnm;
    const bool gray = expected.components == 1;
    if (!RunDjpeg(path, gray, pnm)) {
        ADD_FAILURE() << "djpeg could not decode " << path;
        return "djpeg failed";
    }
    EXPECT_EQ(pnm.width, expected.width);
    EXPECT_EQ(pnm.height, expected.height);
    EXPECT_EQ(pnm.channels, gray ? 1 : 3);
    if (pnm.width != expected.width || pnm.height != expected.height || pnm.channels != (gray ? 1 : 3))
        return "djpeg's picture differs in size";

    const platform::RGBQUAD* table = bitmap.Header()->bmiColors;
    int wrong = 0;
    std::ostringstream first;
    for (int y = 0; y < bitmap.Height(); ++y) {
        const std::uint8_t* row = bitmap.ScanLine(y);
        for (int x = 0; x < bitmap.Width(); ++x) {
            const auto [sx, sy] = StoredPixel(expected.orientation, pnm.width, pnm.height, x, y);
            const std::uint8_t* want = &pnm.samples[(static_cast<std::size_t>(sy) * pnm.width + sx) * pnm.channels];
            bool same;
            if (gray) {
                const platform::RGBQUAD& entry = table[row[x]];
                same = row[x] < 236 && entry.rgbBlue == want[0] && entry.rgbGreen == want[0] && entry.rgbRed == want[0];
            } else {
                same = row[3 * x] == want[2] && row[3 * x + 1] == want[1] && row[3 * x + 2] == want[0];
            }
            if (!same && wrong++ < 5)
                first << " (" << x << "," << y << ")";
        }
    }
    EXPECT_EQ(wrong, 0) << "pixels differ from djpeg's at" << first.str();
    return wrong == 0 ? "pixels equal djpeg's" : std::to_string(wrong) + " pixels differ from djpeg's";
}

class JpegConformance : public ::testing::TestWithParam<std::string> {};

TEST_P(JpegConformance, LoadsAsItsFrameHeaderSays)
{
    if (GetParam().empty())
        GTEST_SKIP() << qvtest::NoPublicFiles("JPEG", kJpegRoot, "JPEG");
    const fs::path path = kJpegRoot / GetParam();
    const Bytes file = qvtest::ReadFileBytes(path);
    ASSERT_FALSE(file.empty()) << "cannot read " << path;
    const Expectation expected = Classify(file);

    picture::TPictureLoad load = picture::LoadPicture(path.string());
    EXPECT_TRUE(load.Sent) << "a .jpg file always sends a value";

    std::string outcome;
    if (!expected.loads) {
        EXPECT_EQ(load.Bitmap, nullptr) << "must yield no bitmap: " << expected.why;
        outcome = "no bitmap (" + expected.why + "): " + load.Diagnostic;
        EXPECT_FALSE(load.Diagnostic.empty());
    } else if (!load.Bitmap) {
        ADD_FAILURE() << "must load, failed with: " << load.Diagnostic;
        outcome = "failed: " + load.Diagnostic;
    } else {
        picture::TRasterBitmap& bitmap = *load.Bitmap;
        EXPECT_EQ(load.Diagnostic, "") << "no fatal error expected";
        const bool swaps = expected.orientation >= 5;
        const int uprightWidth = swaps ? expected.height : expected.width;
        const int uprightHeight = swaps ? expected.width : expected.height;
        EXPECT_EQ(bitmap.Width(), uprightWidth);
        EXPECT_EQ(bitmap.Height(), uprightHeight);
        const picture::TRasterFormat format = expected.components == 1 ? picture::rf8Bit : picture::rf24Bit;
        EXPECT_EQ(bitmap.GetPixelFormat(), format);
        outcome = std::string(format == picture::rf8Bit ? "rf8Bit " : "rf24Bit ") + std::to_string(bitmap.Width()) +
                  " x " + std::to_string(bitmap.Height()) + ", " + std::to_string(expected.components) +
                  " component(s)" +
                  (expected.orientation != 1 ? ", orientation " + std::to_string(expected.orientation) : "");
        if (bitmap.Width() == uprightWidth && bitmap.Height() == uprightHeight && bitmap.GetPixelFormat() == format)
            outcome += ", " + ComparePixels(bitmap, expected, path);
    }
    qvtest::PrintOutcome("jpeg/" + GetParam(), outcome);
}

INSTANTIATE_TEST_SUITE_P(PublicFiles, JpegConformance,
                         ::testing::ValuesIn(qvtest::PublicFiles(kJpegRoot, {".jpg", ".jpeg"})),
                         qvtest::FileParamName);

} // namespace
