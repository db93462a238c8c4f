// Conformance of ICO reading over the public collection of icon and cursor
// files from other programs. Each file is classified from its own bytes by the
// reading rules (which image is chosen, whether it loads, where the stream is
// left), read with ReadIcon and, for .ico names, through the picture loader,
// and the picture (the icon over white) is compared pixel for pixel with the
// same image decoded by an independent decoder, Python's PIL.

#include "picture/ico_format.h"
#include "picture/ico_reader.h"
#include "picture/picture_loader.h"
#include "platform/gdi.h"
#include "platform/stream.h"
#include "tests/support/file_contents.h"
#include "tests/support/gdi_test_helpers.h"
#include "tests/support/pil_icon_reference.h"
#include "tests/support/public_testdata.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>


namespace {

namespace fs = std::filesystem;
using gdi_test::Grid;
using picture::ICONDIR;
using picture::ICONDIRENTRY;
using platform::BITMAPINFOHEADER;
using platform::COLORREF;

const fs::path kIcoRoot = qvtest::PublicFolder("ico");
using gdi_test::kWhite;
constexpr int kWanted = 32; // the loader's fresh icon object asks for 32

using Bytes = std::vector<std::uint8_t>;

// What reading a file must give, worked out from the file's bytes alone.
struct Expectation {
    bool loads = false;
    std::string why;    // the rule that decides a failure
    int chosen = -1;    // index of the chosen entry; -1 when the read fails before a choice
    int size = 0;       // its width
    std::int64_t end = 0; // 6 + 16 and the byte count for every entry
    ICONDIRENTRY entry{};
    BITMAPINFOHEADER header{};
    bool colourImage = false;
    std::int64_t imageLength = 0; // header, table, rows and mask as read
    std::int64_t maskAt = 0;      // where the AND mask starts in the file
    bool alphaZero = false;       // 32 bits whose fourth bytes are all 0
    int count = 0;
};

std::int64_t Rows(std::int64_t width, std::int64_t bits, std::int64_t height)
{
    return (bits * width + 31) / 32 * 4 * height;
}

Expectation Classify(const Bytes& file)
{
    Expectation e;
    const auto size = static_cast<std::int64_t>(file.size());
    const auto fails = [&](std::string why) {
        e.loads = false;
        e.why = std::move(why);
        return e;
    };
    if (size < 6)
        return fails("shorter than the directory header");
    ICONDIR dir{};
    std::memcpy(&dir, file.data(), sizeof dir);
    e.count = dir.idCount;
    if (dir.idReserved != 0 || (dir.idType != 1 && dir.idType != 2) || dir.idCount == 0)
        return fails("directory header: reserved " + std::to_string(dir.idReserved) + ", type " +
                     std::to_string(dir.idType) + ", count " + std::to_string(dir.idCount));
    e.end = 6;
    std::int64_t nearest = 1000;
    for (int i = 0; i < dir.idCount; ++i) {
        if (6 + 16 * (i + 1) > size)
            return fails("directory cut short");
        ICONDIRENTRY entry{};
        std::memcpy(&entry, file.data() + 6 + 16 * i, sizeof entry);
        if (entry.bWidth == 0)
            return fails("entry " + std::to_string(i) + " is 256 wide");
        if (entry.bHeight != entry.bWidth && entry.bHeight != 2 * entry.bWidth)
            return fails("entry " + std::to_string(i) + " is " + std::to_string(entry.bWidth) + " x " +
                         std::to_string(entry.bHeight));
        e.end += 16 + std::int64_t{entry.dwBytesInRes};
        const std::int64_t difference = std::abs(entry.bWidth - kWanted);
        if (difference < nearest) {
            nearest = difference;
            e.chosen = i;
            e.entry = entry;
        }
    }
    e.size = e.entry.bWidth;
    const std::int64_t at = e.entry.dwImageOffset;
    if (at + 40 > size)
        return fails("image header beyond the end");
    std::memcpy(&e.header, file.data() + at, sizeof e.header);
    const BITMAPINFOHEADER& h = e.header;
    if (h.biSize != 40)
        return fails("image header of " + std::to_string(h.biSize) + " bytes (PNG or a later header)");
    if (h.biWidth != e.size || (h.biHeight != e.size && h.biHeight != 2 * e.size))
        return fails("image header " + std::to_string(h.biWidth) + " x " + std::to_string(h.biHeight) +
                     " for an entry " + std::to_string(e.size) + " wide");
    std::int64_t pos = at + 40;
    e.colourImage = e.entry.bColorCount != 1 || e.entry.bReserved == 1;
    if (e.colourImage) {
        if (h.biBitCount <= 8)
            pos += std::int64_t{4} << h.biBitCount;
        const std::int64_t rows = Rows(e.size, h.biBitCount, e.size);
        if (pos + rows > size)
            return fails("colour image cut short");
        if (h.biBitCount == 32) {
            e.alphaZero = true;
            for (std::int64_t i = 3; i < rows; i += 4)
                e.alphaZero = e.alphaZero && file[pos + i] == 0;
        }
        pos += rows;
        if (h.biBitCount == 16)
            return fails("16 bits: the bare-header reader wants masks first");
        if (h.biBitCount != 1 && h.biBitCount != 4 && h.biBitCount != 8 && h.biBitCount != 24 && h.biBitCount != 32)
            return fails("a bit count of " + std::to_string(h.biBitCount) + " is not looked at here");
    }
    e.maskAt = pos;
    pos += Rows(e.size, 1, e.size);
    if (pos > size)
        return fails("AND mask cut short");
    e.imageLength = pos - at;
    e.loads = true;
    return e;
}

std::string ColorText(COLORREF color)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%06X", color);
    return text;
}

bool AndBit(const Bytes& file, const Expectation& e, int x, int y)
{
    const std::int64_t stride = Rows(e.size, 1, 1);
    const std::int64_t row = e.maskAt + (e.size - 1 - y) * stride;
    return (file[row + x / 8] >> (7 - x % 8)) & 1;
}

// One channel of `color` over white with weight `alpha`, rounded to nearest.
COLORREF OverWhite(COLORREF color, unsigned alpha)
{
    COLORREF result = 0;
    for (int shift : {0, 8, 16}) {
        const unsigned c = (color >> shift) & 0xFF;
        result |= COLORREF{(c * alpha + 255 * (255 - alpha) + 127) / 255} << shift;
    }
    return result;
}

// A copy of the file for PIL that says what the chosen image is: PIL reads
// cursors only as plain bitmaps, finds the AND mask from the entry's byte
// count, and takes alpha bytes only when the entry's bit count says 32.
fs::path CopyForPil(const Bytes& file, const Expectation& e, const qvtest::TempFolder& temp)
{
    Bytes copy = file;
    copy[2] = 1;
    ICONDIRENTRY entry = e.entry;
    entry.wBitCount = e.header.biBitCount;
    entry.dwBytesInRes = static_cast<std::uint32_t>(e.imageLength);
    std::memcpy(copy.data() + 6 + 16 * e.chosen, &entry, sizeof entry);
    return temp.WriteFile("copy.ico", copy);
}

// The chosen image over white as the reading rules draw it on the default
// 32-bit display, from PIL's colours and alpha and the file's own AND mask.
// There every colour icon carries alpha: a 32-bit image its own alpha bytes,
// which are blended; any other image, or one whose alpha bytes are all 0,
// takes alpha from the mask, so its transparent pixels show the background
// whatever colour lies under them. That is PIL's RGBA composited over white,
// except for 32-bit images whose alpha bytes are all 0, which PIL shows fully
// transparent. Empty with the reason in `source` when there is no reference.
Grid Reference(const Bytes& file, const fs::path& path, const Expectation& e, std::string& source)
{
    if (!e.colourImage) {
        source = "none (a mask without colour image)";
        return {};
    }
    const qvtest::TempFolder temp("qv-ico-conformance-");
    const qvtest::PilIconImage pil = qvtest::DecodeIconImageWithPil(CopyForPil(file, e, temp), e.entry.dwImageOffset);
    if (pil.status != qvtest::PilIconImage::Status::Decoded) {
        source = "none (PIL: " + pil.message + ")";
        if (pil.status == qvtest::PilIconImage::Status::Broken)
            ADD_FAILURE() << path << ": " << pil.message;
        return {};
    }
    if (pil.width != e.size || pil.height != e.size) {
        ADD_FAILURE() << "PIL decodes " << pil.width << " x " << pil.height << ", the image is " << e.size;
        return {};
    }
    const bool blended = e.header.biBitCount == 32 && !e.alphaZero;
    Grid grid(e.size, std::vector<gdi_test::Px>(e.size));
    int maskDisagrees = 0;
    for (int y = 0; y < e.size; ++y) {
        for (int x = 0; x < e.size; ++x) {
            const COLORREF colour = pil.ColorAt(x, y);
            const bool hole = AndBit(file, e, x, y);
            if (e.header.biBitCount != 32)
                maskDisagrees += hole != (pil.AlphaAt(x, y) == 0);
            grid[y][x] = blended ? OverWhite(colour, pil.AlphaAt(x, y)) : hole ? kWhite : colour;
        }
    }
    EXPECT_EQ(maskDisagrees, 0) << "PIL's transparency differs from the AND mask read here";
    source = blended                       ? "PIL, alpha blended over white"
             : e.header.biBitCount == 32 ? "PIL's colours, transparency from the AND mask (alpha bytes all 0)"
                                         : "PIL, RGBA over white";
    return grid;
}

std::string Differences(const Grid& got, const Grid& want)
{
    std::ostringstream text;
    int wrong = 0;
    for (std::size_t y = 0; y < want.size(); ++y)
        for (std::size_t x = 0; x < want[y].size(); ++x)
            if (!(got[y][x] == want[y][x]) && wrong++ < 5)
                text << " (" << x << "," << y << ") " << ColorText(got[y][x].value) << " not "
                     << ColorText(want[y][x].value) << ";";
    return std::to_string(wrong) + " pixels differ:" + text.str();
}

class IcoConformance : public ::testing::TestWithParam<std::string> {};

TEST_P(IcoConformance, ReadsAsItsBytesSay)
{
    if (GetParam().empty())
        GTEST_SKIP() << qvtest::NoPublicFiles("ICO or CUR", kIcoRoot, "ICO");
    const fs::path path = kIcoRoot / GetParam();
    const Bytes file = qvtest::ReadFileBytes(path);
    const Expectation expected = Classify(file);

    constexpr std::int64_t kLead = 3;
    Bytes streamBytes(kLead, 0);
    streamBytes.insert(streamBytes.end(), file.begin(), file.end());
    platform::TMemoryStream stream(std::move(streamBytes));
    stream.SetPosition(kLead);
    const picture::IcoReadResult read = picture::ReadIcon(stream, kWanted);
    const std::int64_t position = stream.Position() - kLead;
    const gdi_test::Bitmap drawn(picture::IconToBitmap(read.handle.Get(), read.size, kWhite).Release());

    std::ostringstream outcome;
    if (read.handle)
        outcome << "loads " << read.size << "x" << read.size << " from entry " << expected.chosen << " of "
                << expected.count << ", " << expected.header.biBitCount << "-bit";
    else
        outcome << "fails: " << read.diagnostic;

    if (!expected.loads) {
        qvtest::PrintOutcome(GetParam(), outcome.str());
        EXPECT_FALSE(read.handle) << "must fail: " << expected.why;
        EXPECT_FALSE(read.diagnostic.empty());
        EXPECT_EQ(read.size, expected.chosen < 0 ? 0 : expected.size) << "the chosen width, or 0 before a choice";
        EXPECT_EQ(position, 0) << "the stream goes back where the icon starts";
    } else {
        ASSERT_TRUE(read.handle) << "must load, failed with: " << read.diagnostic;
        EXPECT_EQ(read.diagnostic, "");
        EXPECT_EQ(read.size, expected.size);
        EXPECT_EQ(position, expected.end) << "past the directory and the data it counts";
        ASSERT_TRUE(static_cast<bool>(drawn));

        std::string source;
        const Grid reference = Reference(file, path, expected, source);
        const Grid pixels = gdi_test::ReadPixels(drawn);
        outcome << "; pixels against " << source;
        if (!reference.empty()) {
            const bool same = pixels == reference;
            EXPECT_TRUE(same) << Differences(pixels, reference);
            outcome << (same ? ": equal" : ": DIFFER");
        }
        qvtest::PrintOutcome(GetParam(), outcome.str());
    }

    // The loader's .ico branch sends the same picture, or an empty one.
    if (path.extension() == ".ico") {
        const picture::TPictureLoad load = picture::LoadPicture(path.string());
        ASSERT_TRUE(load.Sent);
        ASSERT_TRUE(load.Bitmap);
        EXPECT_EQ(load.Bitmap->IsEmpty(), !expected.loads);
        EXPECT_EQ(load.Diagnostic, read.diagnostic);
        if (expected.loads && drawn) {
            EXPECT_EQ(gdi_test::ReadPixels(load.Bitmap->GetHandle()), gdi_test::ReadPixels(drawn));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(PublicFiles, IcoConformance,
                         ::testing::ValuesIn(qvtest::PublicFiles(kIcoRoot, {".ico", ".cur"})),
                         qvtest::FileParamNameWithExtension);

} // namespace
