// -s N=FILE on the built converter: size N's image is made of FILE exactly as
// FILE alone makes it at that size (its own default way, the run's options),
// every other size exactly as the main picture alone makes it, all in the
// order of -s. Entries are compared byte for byte with those of the icons of
// each picture alone; Pillow reads the icon back to see the hand-tuned image
// in its place. A size picture that cannot be read fails the icon with a line
// naming it, and nothing is written.

#include "picture/ico_format.h"
#include "tests/cli/icon_run.h"
#include "tests/cli/program_run.h"
#include "tests/support/bmp_fixtures.h"
#include "tests/support/file_contents.h"
#include "tests/support/jpeg_fixtures.h"
#include "tests/support/png_fixtures.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// One image of an icon file as stored: its directory entry without the offset, and its bytes.
struct StoredEntry {
    int width = 0;
    Bytes directory;
    Bytes data;

    bool operator==(const StoredEntry&) const = default;
};

std::vector<StoredEntry> EntriesOf(const Bytes& icon)
{
    std::vector<StoredEntry> entries;
    if (icon.size() < 6) {
        ADD_FAILURE() << "no icon";
        return entries;
    }
    const std::size_t count = icon[4] | static_cast<std::size_t>(icon[5]) << 8;
    for (std::size_t i = 0; i < count; ++i) {
        picture::ICONDIRENTRY entry{};
        const std::size_t at = 6 + i * sizeof entry;
        if (at + sizeof entry > icon.size()) {
            ADD_FAILURE() << "directory entry " << i << " beyond the file";
            return {};
        }
        std::memcpy(&entry, icon.data() + at, sizeof entry);
        const std::size_t offset = entry.dwImageOffset;
        if (offset + entry.dwBytesInRes > icon.size()) {
            ADD_FAILURE() << "image " << i << " beyond the file";
            return {};
        }
        entry.dwImageOffset = 0;
        StoredEntry stored;
        stored.width = entry.bWidth == 0 ? 256 : entry.bWidth;
        stored.directory.resize(sizeof entry);
        std::memcpy(stored.directory.data(), &entry, sizeof entry);
        stored.data.assign(icon.begin() + static_cast<std::ptrdiff_t>(offset),
                           icon.begin() + static_cast<std::ptrdiff_t>(offset + entry.dwBytesInRes));
        entries.push_back(std::move(stored));
    }
    return entries;
}

// The icon the converter writes with `arguments` (-q and -o added), read back; empty with a failure when it fails.
Bytes IconWith(const qvtest::TempFolder& folder, const std::vector<std::string>& arguments)
{
    const std::string icon = folder / "made.ico";
    std::vector<std::string> all = {"-q", "-o", icon};
    all.insert(all.end(), arguments.begin(), arguments.end());
    const clitest::ProgramRun run = clitest::RunConverter(all);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "");
    return run.exitCode == 0 ? qvtest::ReadFileBytes(icon) : Bytes{};
}

std::vector<std::string> Joined(std::vector<std::string> first, const std::vector<std::string>& second)
{
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

// A 40 x 30 logo with soft alpha: its icons depend on the filter and the way.
Bytes Logo()
{
    Bytes rgba;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
            rgba.insert(rgba.end(), {static_cast<std::uint8_t>(x * 6), static_cast<std::uint8_t>(y * 8), 120,
                                     static_cast<std::uint8_t>(x < 4 ? 0 : 255 - y * 3)});
    return testsupport::MakePng(40, 30, rgba);
}

// The hand-tuned 16 x 16 image: a checker of two colours in a transparent frame.
std::uint8_t SmallSample(int x, int y, int c)
{
    const bool frame = x == 0 || y == 0 || x == 15 || y == 15;
    if (c == 3) {
        return frame ? 0 : 255;
    }
    if (frame) {
        return 0; // the icon stores fully transparent pixels as 0,0,0,0
    }
    const bool dark = (x + y) % 2 == 0;
    const std::uint8_t colours[2][3] = {{250, 200, 10}, {20, 40, 160}};
    return colours[dark ? 1 : 0][c];
}

Bytes Small16()
{
    Bytes rgba;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            for (int c = 0; c < 4; ++c)
                rgba.push_back(SmallSample(x, y, c));
    return testsupport::MakePng(16, 16, rgba);
}

// A photo with a pure white band: on white (a JPEG's default way) the band
// turns transparent, in the picture's own way it stays opaque white.
Bytes Photo()
{
    return testsupport::MakeFaithfulJpeg(30, 20, [](int x, int y, int c) {
        if (y < 6) {
            return std::uint8_t{255};
        }
        return static_cast<std::uint8_t>(c == 0 ? x * 8 : c == 1 ? y * 10 : 90);
    });
}

class SizePictures : public ::testing::Test {
protected:
    void SetUp() override
    {
        logo = folder.WriteFile("logo.png", Logo());
        small16 = folder.WriteFile("small16.png", Small16());
        photo = folder.WriteFile("photo.jpg", Photo());
    }

    qvtest::TempFolder folder{"qv-size-picture"};
    std::string logo, small16, photo;
};

// For each set of options: the size picture's entry stands where its -s
// stands and is that of the size picture alone; the others are those of the
// logo alone at the other sizes. Pillow finds the hand-tuned pixels unchanged.
TEST_F(SizePictures, ItsSizeComesFromItAndTheOthersFromTheMainPicture)
{
    const struct {
        const char* name;
        std::vector<std::string> options;
        std::vector<std::string> sizes; // -s arguments, "16=" standing for the size picture
        std::size_t sizePictureAt;
    } cases[] = {
        {"smallest first", {}, {"16=", "32", "48"}, 0},
        {"in the middle", {}, {"48", "16=", "32"}, 1},
        {"PNG-compressed", {"--png"}, {"32", "16="}, 1},
        {"on white, filtered", {"-b", "white", "-f", "area"}, {"16=", "48"}, 0},
        {"trimmed", {"--trim"}, {"16=", "24"}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> combined = c.options;
        std::vector<std::string> logoAlone = c.options;
        for (const std::string& size : c.sizes) {
            combined.insert(combined.end(), {"-s", size == "16=" ? "16=" + small16 : size});
            if (size != "16=") {
                logoAlone.insert(logoAlone.end(), {"-s", size});
            }
        }
        const std::vector<StoredEntry> made = EntriesOf(IconWith(folder, Joined(combined, {logo})));
        const std::vector<StoredEntry> small = EntriesOf(IconWith(folder, Joined(c.options, {"-s", "16", small16})));
        std::vector<StoredEntry> others = EntriesOf(IconWith(folder, Joined(logoAlone, {logo})));
        ASSERT_EQ(made.size(), c.sizes.size());
        ASSERT_EQ(small.size(), 1u);
        others.insert(others.begin() + static_cast<std::ptrdiff_t>(c.sizePictureAt), small.front());
        EXPECT_TRUE(made == others) << "entries differ from those of each picture alone";
        EXPECT_EQ(made[c.sizePictureAt].width, 16);
    }

    // Read back by Pillow: the hand-tuned image as drawn, where its -s put it.
    const Bytes icon = IconWith(folder, {"-s", "48", "-s", "16=" + small16, logo});
    const std::vector<qvtest::PilImage> images = clitest::ImagesByPil(folder, icon);
    if (!images.empty() && images.front().status == qvtest::PilImage::Status::Unavailable) {
        GTEST_SKIP() << images.front().message;
    }
    ASSERT_EQ(images.size(), 2u);
    EXPECT_EQ(images[0].width, 48);
    const qvtest::PilImage& drawn = images[1];
    ASSERT_EQ(drawn.width, 16);
    ASSERT_EQ(drawn.height, 16);
    ASSERT_EQ(drawn.channels, 4);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            for (int c = 0; c < 4; ++c)
                ASSERT_EQ(drawn.pixels[static_cast<std::size_t>((y * 16 + x) * 4 + c)], SmallSample(x, y, c))
                    << "pixel " << x << "," << y << " channel " << c;
}

// The default rule decides for each picture: a JPEG size picture beside a PNG
// main picture is made on white, as the window makes it; an explicit -b
// applies to every picture.
TEST_F(SizePictures, EachPictureIsMadeInItsOwnDefaultWay)
{
    const auto entry24 = [&](const std::vector<std::string>& arguments, std::size_t at) {
        const std::vector<StoredEntry> entries = EntriesOf(IconWith(folder, arguments));
        return at < entries.size() ? entries[at] : StoredEntry{};
    };
    const StoredEntry onWhite = entry24({"-b", "white", "-s", "24", photo}, 0);
    const StoredEntry own = entry24({"-b", "none", "-s", "24", photo}, 0);
    ASSERT_FALSE(onWhite == own) << "the photo must tell the two ways apart";

    EXPECT_TRUE(entry24({"-s", "32", "-s", "24=" + photo, logo}, 1) == onWhite);
    EXPECT_TRUE(entry24({"-b", "none", "-s", "32", "-s", "24=" + photo, logo}, 1) == own);
    // And the other way round: a PNG size picture of a JPEG keeps its own transparency.
    EXPECT_TRUE(entry24({"-s", "24=" + logo, photo}, 0) == entry24({"-b", "none", "-s", "24", logo}, 0));
}

// Standard output gets the same icon as a file; the notes of a size picture
// name it, not the main picture.
TEST_F(SizePictures, GoesToStandardOutputAndItsNotesNameIt)
{
    const std::vector<std::string> arguments = {"-s", "16=" + small16, "-s", "32", logo};
    const clitest::ProgramRun piped = clitest::RunConverterWithOutput(
        Joined({"-q", "-o", "-"}, arguments), clitest::OutputTo::Pipe);
    EXPECT_EQ(piped.exitCode, 0) << piped.err;
    const Bytes written = IconWith(folder, arguments);
    EXPECT_EQ(Bytes(piped.out.begin(), piped.out.end()), written);

    // A 40 x 40 BMP whose file ends after its bottom 10 rows.
    Bytes cut = testsupport::bmp24(40, 40, [](int x, int y) { return platform::COLORREF(x * 5 + y * 0x0600); });
    cut.resize(54 + 10 * 120);
    const std::string cutPath = folder.WriteFile("cut.bmp", cut);
    for (const char* output : {"file", "-"}) {
        SCOPED_TRACE(output);
        const std::string target = std::string(output) == "-" ? "-" : folder / "cut.ico";
        const clitest::ProgramRun run = clitest::RunConverterWithOutput(
            {"-q", "-o", target, "-s", "16=" + cutPath, "-s", "32", logo}, clitest::OutputTo::Pipe);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(clitest::Lines(run.err),
                  std::vector<std::string>{"qvtarvel-convert: " + cutPath + ": cut short: 30 of 40 rows missing"});
    }
}

// A size picture that is missing or cannot be read fails the icon: one line
// naming it and why, exit status 1, no file written and an old icon kept.
TEST_F(SizePictures, OneThatCannotBeReadFailsTheIconAndWritesNothing)
{
    const std::string junk = folder.WriteFile("junk.png", Bytes{'n', 'o', 't', ' ', 'a', ' ', 'P', 'N', 'G'});
    const std::string empty = folder.WriteFile("empty.jpg", Bytes{});
    const std::string icon = folder.WriteFile("app.ico", Bytes{'o', 'l', 'd'});
    const struct {
        std::string sizePicture;
        std::string reason;
    } cases[] = {
        {folder / "missing.png", "no such file"},
        {junk, "cannot be read as a PNG picture"},
        {empty, "empty"},
        {folder.path().string(), "folder"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sizePicture);
        for (const std::string& target : {icon, std::string("-")}) {
            const auto before = folder.Snapshot();
            const clitest::ProgramRun run = clitest::RunConverterWithOutput(
                {"-q", "-o", target, "-s", "32", "-s", "16=" + c.sizePicture, logo}, clitest::OutputTo::Pipe);
            EXPECT_EQ(run.exitCode, 1);
            EXPECT_EQ(run.out, "");
            EXPECT_EQ(folder.Snapshot(), before);
            const std::vector<std::string> lines = clitest::Lines(run.err);
            ASSERT_FALSE(lines.empty());
            EXPECT_EQ(lines.front().rfind("qvtarvel-convert: " + logo + ": its 16-pixel picture " + c.sizePicture +
                                              ": ",
                                          0),
                      0u)
                << run.err;
            EXPECT_NE(lines.front().find(c.reason), std::string::npos) << run.err;
            EXPECT_EQ(lines.size(), 2u) << "the line and the summary: " << run.err;
        }
    }
}

// The run reads the size picture: neither the icon nor the sheet may replace it.
TEST_F(SizePictures, NeitherTheIconNorTheSheetReplacesIt)
{
    const std::string iconAsPicture = folder.WriteFile("small.ico", IconWith(folder, {"-s", "16", small16}));
    const struct {
        std::vector<std::string> arguments;
        std::string message;
    } cases[] = {
        {{"-o", iconAsPicture, "-s", "16=" + iconAsPicture, "-s", "32", logo},
         "qvtarvel-convert: " + logo + ": its icon " + iconAsPicture + " would replace its 16-pixel picture " +
             iconAsPicture + "; choose another output"},
        {{"-o", folder / "app.ico", "--sheet", small16, "-s", "16=" + small16, "-s", "32", logo},
         "qvtarvel-convert: cannot write " + small16 + ": it would replace the picture of size 16"},
    };
    for (const auto& c : cases) {
        const auto before = folder.Snapshot();
        const clitest::ProgramRun run = clitest::RunConverter(Joined({"-q"}, c.arguments));
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(clitest::Lines(run.err).at(0), c.message);
        EXPECT_EQ(folder.Snapshot(), before);
    }
}

// Parsing refuses a size picture beside a second picture (exit status 2), before anything is read or written.
TEST_F(SizePictures, TakesOnePictureOnly)
{
    const auto before = folder.Snapshot();
    const clitest::ProgramRun run =
        clitest::RunConverter({"-d", folder / "icons", "-s", "16=" + small16, logo, photo});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_NE(run.err.find("-s (--size) N=FILE takes one picture only"), std::string::npos) << run.err;
    EXPECT_EQ(folder.Snapshot(), before);
}

} // namespace
