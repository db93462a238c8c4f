// The built converter run on picture files the tests write into a fresh folder:
// the icons it writes, its messages, and its exit status.

#include "cli/options.h"
#include "picture/ico_format.h"
#include "tests/cli/program_run.h"
#include "tests/support/bmp_fixtures.h"
#include "tests/support/file_contents.h"
#include "tests/support/jpeg_fixtures.h"
#include "tests/support/png_fixtures.h"
#include "tests/support/special_files.h"
#include "tests/support/temp_folder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;
using clitest::Lines;
using clitest::RunConverter;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;

// Pictures with white areas: a red block in the middle of white.
testsupport::Bytes Picture(int width, int height)
{
    // The block covers the middle half each way: for 60 x 30, x from 15 to 44 and y from 7 to 21,
    // since 30 / 4 is 7 and 90 / 4 is 22.
    return testsupport::bmp24(width, height, [=](int x, int y) {
        return x >= width / 4 && x < 3 * width / 4 && y >= height / 4 && y < 3 * height / 4 ? 0x0000FFu : 0xFFFFFFu;
    });
}

// What an icon file says about one image: the size in its directory entry and the size in the
// image's own header or PNG IHDR.
struct IcoImageSeen {
    // A directory entry's 0 is read as 256, the size a single byte cannot hold.
    int entryWidth;
    int entryHeight;
    int headerWidth;
    int headerHeight; // twice the height (XOR image and AND mask); a PNG image's own height
    bool png;         // PNG-compressed
};

// Big-endian 32 bits, as PNG stores its numbers.
int Be32(const std::uint8_t* p)
{
    // The bytes 00 00 01 00 give 256.
    return static_cast<int>(std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3]);
}

// The images an .ico file lists, each checked to lie inside the file; empty
// with a test failure when the file is not an icon file.
std::vector<IcoImageSeen> IcoImages(const std::string& path)
{
    // Every check below is made against these bytes; nothing else of the file is read.
    const std::vector<std::uint8_t> bytes = qvtest::ReadFileBytes(path);
    picture::ICONDIR dir{};
    if (bytes.size() < sizeof dir) {
        ADD_FAILURE() << path << " is too short for an icon file: " << bytes.size() << " bytes";
        return {};
    }
    std::memcpy(&dir, bytes.data(), sizeof dir);
    EXPECT_EQ(dir.idReserved, 0);
    EXPECT_EQ(dir.idType, picture::kIcoTypeIcon);
    std::vector<IcoImageSeen> images;
    // end starts just past the directory and grows to the furthest image end, which must equal the
    // file's size.
    std::size_t end = sizeof dir + dir.idCount * sizeof(picture::ICONDIRENTRY);
    for (int i = 0; i < dir.idCount; ++i) {
        picture::ICONDIRENTRY entry{};
        // Each entry's place follows from its index and is checked to lie inside the file before
        // it is copied.
        const std::size_t at = sizeof dir + i * sizeof entry;
        if (at + sizeof entry > bytes.size()) {
            ADD_FAILURE() << "entry " << i << " runs past the end";
            return {};
        }
        std::memcpy(&entry, bytes.data() + at, sizeof entry);
        platform::BITMAPINFOHEADER header{};
        // Summed in std::size_t, so a large offset and a large size from the two 32-bit fields
        // cannot wrap round to a small end.
        const std::size_t imageEnd = std::size_t{entry.dwImageOffset} + entry.dwBytesInRes;
        // At least a header's worth of bytes, so the header copy and the reads after it stay
        // inside the image.
        if (imageEnd > bytes.size() || entry.dwBytesInRes < sizeof header) {
            ADD_FAILURE() << "image " << i << " runs past the end";
            return {};
        }
        std::memcpy(&header, bytes.data() + entry.dwImageOffset, sizeof header);
        const std::uint8_t* const image = bytes.data() + entry.dwImageOffset;
        // Only the first four bytes of the PNG signature are looked at; any other image is taken
        // for a classic header.
        const bool png = image[0] == 0x89 && image[1] == 'P' && image[2] == 'N' && image[3] == 'G';
        // A PNG image: its IHDR chunk gives width and height at bytes 16 and 20.
        images.push_back({entry.bWidth ? entry.bWidth : 256, entry.bHeight ? entry.bHeight : 256,
                          png ? Be32(image + 16) : header.biWidth, png ? Be32(image + 20) : header.biHeight, png});
        // Images may come in any order in the file; only the furthest end counts.
        end = std::max(end, imageEnd);
    }
    // Bytes past the furthest image fail the test; a gap between images would not.
    EXPECT_EQ(end, bytes.size()) << "bytes after the last image";
    return images;
}

// The sizes of the icon's images in file order, each square, its header width matching its entry;
// a 48 classic image has a header height of 96, the XOR image and the AND mask.
std::vector<int> IcoSizes(const std::string& path)
{
    std::vector<int> sizes;
    for (const IcoImageSeen& image : IcoImages(path)) {
        EXPECT_EQ(image.entryWidth, image.entryHeight);
        EXPECT_EQ(image.headerWidth, image.entryWidth);
        EXPECT_EQ(image.headerHeight, (image.png ? 1 : 2) * image.entryWidth);
        // 256 pixels PNG-compressed, every smaller size in the classic layout: the default storage.
        EXPECT_EQ(image.png, image.entryWidth == 256);
        // The entry's width is the size, so 256 comes from a 0 in the directory.
        sizes.push_back(image.entryWidth);
    }
    return sizes;
}

// A fresh folder for each test; Write puts a file in it and returns its full path.
class CliProgram : public testing::Test {
protected:
    std::string Write(const std::string& name, const testsupport::Bytes& bytes) { return temp.WriteFile(name, bytes); }

    qvtest::TempFolder temp;
};

TEST_F(CliProgram, WritesOneImagePerSizeInTheOrderGivenBesideThePicture)
{
    // Two dots in the name: only the last extension is replaced, giving wide.picture.ico.
    const std::string picture = Write("wide.picture.bmp", Picture(60, 30));
    // The -s and --size= spellings mix, sizes keep the order given rather than being sorted, and 1
    // is a size the converter takes.
    const auto run = RunConverter({"-s", "48", "--size=16", "-s", "256", "-s", "1", picture});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out, "");
    EXPECT_THAT(IcoSizes(temp / "wide.picture.ico"), ElementsAre(48, 16, 256, 1));
}

TEST_F(CliProgram, DefaultSizeIs32AndOutputGoesWhereToldAndReplacesAnOldFile)
{
    const std::string picture = Write("p.bmp", Picture(10, 20));
    // The old file holds three bytes, so IcoSizes passing shows it was replaced by a whole icon.
    const std::string icon = Write("chosen.ico", {'o', 'l', 'd'});
    const auto run = RunConverter({picture, "--output", icon});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_THAT(IcoSizes(icon), ElementsAre(32));
    // With -o no icon appears beside the picture.
    EXPECT_FALSE(fs::exists(temp / "p.ico"));
}

TEST_F(CliProgram, OutputFolderIsCreatedWithItsParents)
{
    const std::string a = Write("a.bmp", Picture(8, 8));
    fs::create_directory(temp / "sub");
    const std::string b = Write("sub/b.bmp", Picture(3, 9));
    const std::string folder = temp / "x/y/z";
    // x/y/z does not exist beforehand; both icons land in it directly, b's "sub" folder dropped
    // from its name.
    const auto run = RunConverter({"-d", folder, "-s", "24", a, b});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_THAT(IcoSizes(folder + "/a.ico"), ElementsAre(24));
    EXPECT_THAT(IcoSizes(folder + "/b.ico"), ElementsAre(24));
    EXPECT_FALSE(fs::exists(temp / "a.ico"));
}

TEST_F(CliProgram, AMissingPictureFailsAloneAndTheOthersAreConverted)
{
    const std::string a = Write("a.bmp", Picture(8, 4));
    const std::string missing = temp / "missing.bmp";
    const std::string c = Write("c.bmp", Picture(4, 8));
    const auto run = RunConverter({a, missing, c});
    EXPECT_EQ(run.exitCode, 1);
    // The missing picture gives one line; the others give none, and the summary counts the
    // failures among all three pictures.
    EXPECT_THAT(Lines(run.err), ElementsAre("qvtarvel-convert: " + missing + ": no such file",
                                            "1 of 3 pictures failed"));
    EXPECT_THAT(IcoSizes(temp / "a.ico"), ElementsAre(32));
    EXPECT_THAT(IcoSizes(temp / "c.ico"), ElementsAre(32));
    EXPECT_FALSE(fs::exists(temp / "missing.ico"));
}

// Each picture that cannot be converted: exit 1, one line naming it and the
// reason, and no icon file left behind.
TEST_F(CliProgram, FailuresNameThePictureAndTheReason)
{
    // No reader takes a BMP holding a JPEG.
    testsupport::BmpShape compressedAsJpeg;
    compressedAsJpeg.bitCount = 24;
    compressedAsJpeg.compression = 4;
    compressedAsJpeg.width = 4;
    compressedAsJpeg.height = 2;
    testsupport::Bytes badCrc = testsupport::MakePng(2, 2, std::vector<std::uint8_t>(16, 0x80));
    // Flipping every bit of one CRC byte makes it differ whatever its value was.
    badCrc[testsupport::kPngHeaderCrcAt] ^= 0xFF;
    // An icon whose one PNG image declares more pixels than are ever read.
    const testsupport::Bytes hugeIcon = testsupport::IconOfOneImage(
        0, testsupport::WithHeaderSize(testsupport::MakePng(2, 2, std::vector<std::uint8_t>(16, 0x80)), 60000, 60000));
    // A regular file that two cases use as if it were a folder; the check after the loop shows
    // neither wrote into or replaced it.
    const std::string file = Write("plain-file", {'x'});
    const std::string folder = temp / "folder.bmp";
    fs::create_directory(folder);
    const std::string loop = temp / "loop.bmp";
    // The link names itself, so following it never ends.
    fs::create_symlink("loop.bmp", loop);

    // reasonParts are pieces that must each appear in the failure line, in any order; icon is a
    // file that must not exist after the run.
    struct Case {
        const char* name;
        std::vector<std::string> arguments; // the picture last
        std::vector<std::string> reasonParts;
        std::string icon; // the file that must not appear
    };
    const Case cases[] = {
        {"a folder", {folder}, {"is a folder"}, temp / "folder.ico"},
        // Neither the bytes nor the name place these (a picture under any name would convert).
        {"unsupported format", {Write("pic.xcf", {'g', 'i', 'm', 'p', ' ', 'x', 'c', 'f', 0, 0})},
         {"unsupported format", ".xcf", ".bmp .ico .cur .pcx .jpg .jpeg"}, temp / "pic.ico"},
        {"no extension", {Write("noext", {'h', 'e', 'l', 'l', 'o'})}, {"unsupported format"}, temp / "noext.ico"},
        {"not a BMP", {Write("text.bmp", {'h', 'e', 'l', 'l', 'o'})}, {"cannot be read as a BMP picture: "},
         temp / "text.ico"},
        {"not a JPEG", {Write("text.jpg", {'h', 'e', 'l', 'l', 'o'})}, {"cannot be read as a JPEG picture"},
         temp / "text.ico"},
        {"JPEG-compressed BMP", {Write("jpeg-in.bmp", testsupport::MakeBmp(compressedAsJpeg))},
         {"cannot be read as a BMP picture: the bitmap cannot be read: compression 4"}, temp / "jpeg-in.ico"},
        {"PNG with a bad header CRC", {Write("bad-crc.png", badCrc)}, {"cannot be read as a PNG picture: "},
         temp / "bad-crc.ico"},
        // A reason nested in another reads on in lower case too.
        {"icon image too large", {"-d", temp / "out", Write("huge.ico", hugeIcon)},
         {"cannot be read as an ICO picture: icon image 0: the picture is 60000 x 60000 pixels"},
         temp / "out/huge.ico"},
        {"a loop of links", {loop}, {"too many levels of symbolic links"}, temp / "loop.ico"},
        {"output under a regular file",
         {"-o", file + "/sub/out.ico", Write("good1.bmp", Picture(2, 2))}, {"cannot write", file + "/sub/out.ico"},
         file + "/sub/out.ico"},
        {"output folder under a regular file", {"-d", file + "/sub", Write("good2.bmp", Picture(2, 2))},
         {"cannot create the folder", file + "/sub"}, file + "/sub/good2.ico"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto run = RunConverter(c.arguments);
        EXPECT_EQ(run.exitCode, 1);
        const std::vector<std::string> lines = Lines(run.err);
        ASSERT_EQ(lines.size(), 2u) << run.err;
        // The picture is the last argument in every case, so the line starts with the path as the
        // user gave it.
        EXPECT_THAT(lines[0], testing::StartsWith("qvtarvel-convert: " + c.arguments.back() + ": "));
        for (const std::string& part : c.reasonParts)
            EXPECT_THAT(lines[0], HasSubstr(part));
        EXPECT_EQ(lines[1], "1 of 1 pictures failed");
        EXPECT_FALSE(fs::exists(c.icon));
    }
    // The regular file still holds its one byte.
    EXPECT_EQ(qvtest::ReadFileBytes(file), std::vector<std::uint8_t>{'x'});
}

// A FIFO, socket or device is never opened in a way that could wait: as a
// picture it fails at once, and as an existing output it is left as it is.
TEST_F(CliProgram, SpecialFilesAreRefusedAsPicturesAndAsOutputs)
{
    const std::string good = Write("good.bmp", Picture(4, 4));
    // The FIFO is made once and given as -o; MakeFifo returns its path.
    const std::string fifoIcon = qvtest::MakeFifo(temp / "fifo.ico");
    struct Case {
        const char* name;
        std::vector<std::string> arguments; // the picture last
        std::string reason;
    };
    const Case cases[] = {
        {"FIFO as a BMP", {qvtest::MakeFifo(temp / "a.bmp")}, "not a regular file"},
        {"FIFO as a JPEG", {qvtest::MakeFifo(temp / "b.jpg")}, "not a regular file"},
        {"socket as an icon", {qvtest::MakeSocket(temp / "c.ico")}, "not a regular file"},
        {"device", {"-d", temp / "out", qvtest::kDevice}, "not a regular file"},
        {"FIFO as the output", {"-o", fifoIcon, good}, "cannot write " + fifoIcon + ": not a regular file"},
        {"device as the output", {"-o", qvtest::kDevice, good},
         std::string("cannot write ") + qvtest::kDevice + ": not a regular file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto run = RunConverter(c.arguments);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_THAT(Lines(run.err), ElementsAre("qvtarvel-convert: " + c.arguments.back() + ": " + c.reason,
                                                "1 of 1 pictures failed"));
    }
    // The FIFO output is still a FIFO: nothing replaced it with a regular file, and it was never
    // opened in a way that would wait for a reader.
    EXPECT_TRUE(fs::is_fifo(fifoIcon));
    EXPECT_TRUE(fs::is_character_file(qvtest::kDevice));
    EXPECT_FALSE(fs::exists(temp / "a.ico"));
    EXPECT_FALSE(fs::exists(temp / "b.ico"));
    // The device case's -d folder is never created, since no icon of it is written.
    EXPECT_FALSE(fs::exists(temp / "out"));
}

TEST_F(CliProgram, AnIconThatWouldReplaceItsPictureIsRefused)
{
    fs::create_directory(temp / "d");
    const std::string picture = Write("d/same.bmp", Picture(4, 4));
    const std::vector<std::uint8_t> before = qvtest::ReadFileBytes(picture);
    // link.ico names the picture, so -o through the link names the picture itself.
    fs::create_symlink(picture, temp / "link.ico");
    const std::string ico = Write("d/icon.ico", Picture(4, 4)); // a BMP named .ico: its icon beside it is itself
    // Four ways to one file: -o spelled with ".." and ".", -o through a link, -d into the
    // picture's own folder, and beside itself.
    const std::vector<std::vector<std::string>> cases = {
        {"-o", temp / "d/../d/./icon.ico", ico},
        {"-o", temp / "link.ico", picture},
        {"-d", temp / "d", ico},
        {ico},
    };
    for (const auto& arguments : cases) {
        SCOPED_TRACE(testing::PrintToString(arguments));
        const auto run = RunConverter(arguments);
        EXPECT_EQ(run.exitCode, 1);
        ASSERT_FALSE(Lines(run.err).empty());
        EXPECT_THAT(Lines(run.err)[0], testing::StartsWith("qvtarvel-convert: " + arguments.back() + ": "));
        EXPECT_THAT(run.err, HasSubstr("would replace the picture"));
    }
    EXPECT_EQ(qvtest::ReadFileBytes(picture), before);
    // icon.ico was written with the same Picture(4, 4) as same.bmp, so its bytes equal the
    // picture's only while it is unchanged.
    EXPECT_EQ(qvtest::ReadFileBytes(ico), qvtest::ReadFileBytes(picture));
}

// An icon written to a symbolic link goes to the file the link names, which
// the link keeps naming, whether that file existed before or not.
TEST_F(CliProgram, AnOutputLinkIsWrittenThroughAndStays)
{
    const std::string picture = Write("p.bmp", Picture(6, 4));
    // The icon of a plain -o run, compared byte for byte with each file written through a link.
    ASSERT_EQ(RunConverter({"-o", temp / "direct.ico", picture}).exitCode, 0);
    const std::vector<std::uint8_t> icon = qvtest::ReadFileBytes(temp / "direct.ico");
    fs::create_directory(temp / "icons");
    fs::create_directory(temp / "out");
    Write("icons/old.ico", {'o', 'l', 'd'});

    const struct {
        const char* name;
        std::string link;
        std::string holds;  // what the link holds, relative to its own folder
        std::string target; // the file that gets the icon
        std::vector<std::string> arguments;
    } cases[] = {
        {"-o to a missing file", temp / "new.ico", "icons/new.ico", temp / "icons/new.ico", {"-o", temp / "new.ico"}},
        {"-o to an existing file", temp / "old.ico", "icons/old.ico", temp / "icons/old.ico", {"-o", temp / "old.ico"}},
        {"-d whose icon is a link to a missing file", temp / "out/p.ico", "../icons/p.ico", temp / "icons/p.ico",
         {"-d", temp / "out"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The link holds a path relative to its own folder: out/p.ico holds ../icons/p.ico, naming
        // temp/icons/p.ico.
        fs::create_symlink(c.holds, c.link);
        std::vector<std::string> arguments = c.arguments;
        arguments.push_back(picture);
        const auto run = RunConverter(arguments);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.err, "");
        ASSERT_TRUE(fs::is_symlink(c.link));
        // The link keeps the same text, so the icon went through it instead of replacing it with a
        // regular file.
        EXPECT_EQ(fs::read_symlink(c.link), c.holds);
        EXPECT_EQ(qvtest::ReadFileBytes(c.target), icon);
    }
}

// Each failure names its cause once, after the file the user gave.
TEST_F(CliProgram, OutputFailuresNameTheirCauseOnce)
{
    const std::string picture = Write("p.bmp", Picture(4, 4));
    fs::create_directory(temp / "taken");
    // A link to a missing file, and two links naming each other.
    fs::create_symlink("gone", temp / "dangling");
    fs::create_symlink("loop-b.ico", temp / "loop-a.ico");
    fs::create_symlink("loop-a.ico", temp / "loop-b.ico");
    const struct {
        std::vector<std::string> arguments; // the picture last
        std::string line;
    } cases[] = {
        {{"-o", temp / "newdir/", picture},
         "qvtarvel-convert: " + picture + ": cannot write " + temp / "newdir/" + ": it is a folder"},
        {{"-o", temp / "taken", picture},
         "qvtarvel-convert: " + picture + ": cannot write " + temp / "taken" + ": it is a folder"},
        {{"-d", temp / "dangling/sub", picture}, "qvtarvel-convert: " + picture + ": cannot create the folder " +
                                                      temp / "dangling/sub" + ": " + temp / "dangling" +
                                                      " is a symbolic link to a missing target"},
        {{"-o", temp / "loop-a.ico", picture},
         "qvtarvel-convert: " + picture + ": cannot write " + temp / "loop-a.ico" +
             ": too many levels of symbolic links"},
        {{""}, "qvtarvel-convert: '': an empty name is no picture"},
    };
    // Each failure must leave the folder as it was: no newdir folder, no file under the dangling
    // link, nothing beside the picture.
    const auto before = temp.Snapshot();
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.arguments));
        const auto run = RunConverter(c.arguments);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.out, "");
        EXPECT_THAT(Lines(run.err), ElementsAre(c.line, "1 of 1 pictures failed"));
        EXPECT_EQ(temp.Snapshot(), before);
    }
}

// Pictures whose icons would be one file: the first is converted, each later
// one fails naming it, and the icon file holds the first picture's icon.
TEST_F(CliProgram, APictureWhoseIconIsThatOfAnEarlierOneFails)
{
    fs::create_directory(temp / "x");
    fs::create_directory(temp / "y");
    const std::string xBmp = Write("x/a.bmp", Picture(8, 4));
    const std::string xJpg = Write("x/a.jpg", testsupport::MakeJpeg({}));
    const std::string yBmp = Write("y/a.bmp", Picture(4, 8));
    const std::string other = Write("other.bmp", Picture(6, 6));

    struct Case {
        const char* name;
        std::vector<std::string> sizes; // size options, used for the picture converted alone too
        std::string folder;             // -d, or empty
        std::vector<std::string> pictures;
        std::string earlier; // the picture whose icon is written
        std::string later;   // the picture that fails
        std::string icon;    // the file both would write, as the message names it
        std::vector<std::string> alsoWritten;
    };
    // yBmp spelled through ".." and "."; the message names the icon with the spelling derived from
    // this path.
    const std::string twice = temp / "y/../y/./a.bmp";
    const Case cases[] = {
        {"same name, one -d folder", {}, temp / "d1", {xBmp, xJpg}, xBmp, xJpg, temp / "d1/a.ico", {}},
        {"different folders, one -d folder", {"-s", "16"}, temp / "d2/", {xBmp, other, yBmp}, xBmp, yBmp,
         temp / "d2/a.ico", {temp / "d2/other.ico"}},
        {"side by side", {}, "", {xJpg, xBmp, other}, xJpg, xBmp, temp / "x/a.ico", {temp / "other.ico"}},
        {"one picture twice", {"-s", "24"}, "", {yBmp, twice}, yBmp, twice, temp / "y/../y/./a.ico", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Icons beside the pictures are removed before each case, so a side-by-side case never
        // sees an earlier case's icon.
        for (const char* icon : {"x/a.ico", "y/a.ico", "other.ico"})
            fs::remove(temp / icon);
        std::vector<std::string> arguments = c.sizes;
        if (!c.folder.empty())
            arguments.insert(arguments.end(), {"-d", c.folder});
        arguments.insert(arguments.end(), c.pictures.begin(), c.pictures.end());
        const auto run = RunConverter(arguments);

        EXPECT_EQ(run.exitCode, 1);
        EXPECT_THAT(Lines(run.err), ElementsAre("qvtarvel-convert: " + c.later + ": its icon " + c.icon +
                                                    " would replace the icon of " + c.earlier + ", given before it",
                                                "1 of " + std::to_string(c.pictures.size()) + " pictures failed"));
        // The earlier picture alone, with the same sizes, into alone.ico.
        std::vector<std::string> alone = c.sizes;
        alone.insert(alone.end(), {"-o", temp / "alone.ico", c.earlier});
        ASSERT_EQ(RunConverter(alone).exitCode, 0);
        // The shared icon matching that run byte for byte shows it holds the earlier picture's
        // icon and not the later one's.
        EXPECT_EQ(qvtest::ReadFileBytes(c.icon), qvtest::ReadFileBytes(temp / "alone.ico")) << "the icon is the earlier picture's";
        for (const std::string& icon : c.alsoWritten)
            EXPECT_TRUE(fs::exists(icon)) << icon;
    }
}

TEST_F(CliProgram, UsageErrorsExitWith2AndConvertNothing)
{
    const std::string a = Write("a.bmp", Picture(2, 2));
    const std::string b = Write("b.bmp", Picture(2, 2));
    // -o with two pictures, no arguments, size 0, a size given twice, an unknown option, -o - with
    // two pictures, two -b, and -V with an unknown option.
    const std::vector<std::vector<std::string>> cases = {
        {"-o", temp / "x.ico", a, b},
        {},
        {"-s", "0", a},
        {"-s", "16", "-s", "16", a},
        {"--frobnicate", a},
        {"-o", "-", a, b},
        {"-b", "none", "-b", "white", a},
        {"-V", "--bogus"},
    };
    for (const auto& arguments : cases) {
        SCOPED_TRACE(testing::PrintToString(arguments));
        const auto run = RunConverter(arguments);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_EQ(run.out, "");
        const std::vector<std::string> lines = Lines(run.err);
        // A line with the reason, then the usage line.
        ASSERT_GE(lines.size(), 2u) << run.err;
        EXPECT_THAT(lines[0], testing::StartsWith("qvtarvel-convert: "));
        EXPECT_THAT(lines[1], testing::StartsWith("usage: qvtarvel-convert "));
    }
    // Both pictures are good ones, yet none of their icons is written.
    EXPECT_FALSE(fs::exists(temp / "x.ico"));
    EXPECT_FALSE(fs::exists(temp / "a.ico"));
    EXPECT_FALSE(fs::exists(temp / "b.ico"));
}

// The usual slip of putting the picture where the icon goes: refused before
// anything is written, whatever the case of the extension.
TEST_F(CliProgram, AnOutputNamedAsAPictureIsRefusedAndThePictureKept)
{
    const std::string logo = Write("logo.png", testsupport::MakePng(2, 2, std::vector<std::uint8_t>(16, 0x80)));
    const std::string photo = Write("photo.jpg", testsupport::MakeJpeg({}));
    const std::string bitmap = Write("LOGO.BMP", Picture(4, 4));
    const std::vector<std::uint8_t> logoBefore = qvtest::ReadFileBytes(logo);
    const std::vector<std::uint8_t> bitmapBefore = qvtest::ReadFileBytes(bitmap);
    // Each output is named with a picture's extension; LOGO.BMP is reported as ".bmp", so the case
    // of the extension does not matter.
    for (const auto& [output, extension] : {std::pair{logo, ".png"}, std::pair{bitmap, ".bmp"}}) {
        SCOPED_TRACE(output);
        const auto run = RunConverter({"-o", output, photo});
        EXPECT_EQ(run.exitCode, 2);
        ASSERT_FALSE(Lines(run.err).empty());
        // The picture given as -o is named, and its bytes are compared below to show it was not
        // replaced.
        EXPECT_EQ(Lines(run.err)[0], "qvtarvel-convert: -o (--output) '" + output + "' is named as a picture (" +
                                         extension + "), not as an icon (.ico)");
    }
    EXPECT_EQ(qvtest::ReadFileBytes(logo), logoBefore);
    EXPECT_EQ(qvtest::ReadFileBytes(bitmap), bitmapBefore);
    EXPECT_FALSE(fs::exists(temp / "photo.ico"));
}

// -o - writes exactly the bytes -o FILE writes, through a pipe too small to
// take them at once; a picture that fails writes nothing there.
TEST_F(CliProgram, StandardOutputGetsTheBytesAFileWouldGet)
{
    const std::string picture = Write("p.bmp", Picture(40, 30));
    const std::vector<std::string> options = {"--bmp", "-s", "256", "-s", "16"}; // over 256 KiB
    // The two runs differ only in where the icon goes.
    std::vector<std::string> toFile = options, toPipe = options;
    toFile.insert(toFile.end(), {"-o", temp / "p.ico", picture});
    toPipe.insert(toPipe.end(), {"-o", "-", picture});
    ASSERT_EQ(RunConverter(toFile).exitCode, 0);
    const auto piped = clitest::RunConverterWithOutput(toPipe, clitest::OutputTo::Pipe);
    EXPECT_EQ(piped.exitCode, 0) << piped.err;
    EXPECT_EQ(piped.err, "");
    const std::vector<std::uint8_t> file = qvtest::ReadFileBytes(temp / "p.ico");
    // Far more than a Linux pipe holds at once (64 KiB by default), so the icon must be written to
    // the pipe in parts.
    ASSERT_GT(file.size(), 256u * 1024);
    EXPECT_TRUE(file == std::vector<std::uint8_t>(piped.out.begin(), piped.out.end()));

    const std::string missing = temp / "missing.bmp";
    // A picture that fails writes nothing to standard output.
    const auto failed = clitest::RunConverterWithOutput({"-o", "-", missing}, clitest::OutputTo::Pipe);
    EXPECT_EQ(failed.exitCode, 1);
    EXPECT_EQ(failed.out, "");
    EXPECT_THAT(Lines(failed.err),
                ElementsAre("qvtarvel-convert: " + missing + ": no such file", "1 of 1 pictures failed"));
}

TEST_F(CliProgram, StandardOutputOnATerminalIsRefused)
{
    const std::string picture = Write("p.bmp", Picture(4, 4));
    // Exit status 2 and nothing on the terminal: the refusal comes before any icon is written.
    const auto run = clitest::RunConverterWithOutput({"-o", "-", picture}, clitest::OutputTo::Terminal);
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.out, "");
    ASSERT_FALSE(Lines(run.err).empty());
    EXPECT_THAT(Lines(run.err)[0], HasSubstr("standard output, which is a terminal"));
}

// What cannot be written to standard output is a failure with its reason, as in coreutils.
TEST_F(CliProgram, AFullStandardOutputFailsWithItsReason)
{
    const std::string picture = Write("p.bmp", Picture(4, 4));
    const struct {
        std::vector<std::string> arguments;
        std::vector<std::string> lines;
    } cases[] = {
        {{"--help"}, {"qvtarvel-convert: cannot write to standard output: no space left on device"}},
        {{"-V"}, {"qvtarvel-convert: cannot write to standard output: no space left on device"}},
        {{"-o", "-", picture},
         {"qvtarvel-convert: " + picture + ": cannot write the icon to standard output: no space left on device",
          "1 of 1 pictures failed"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.arguments));
        // Every write to /dev/full fails, so --help and -V exit 1 instead of 0; only the picture
        // run adds the summary line.
        const auto run = clitest::RunConverterWithOutput(c.arguments, clitest::OutputTo::FullDevice);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(Lines(run.err), c.lines);
    }
}

TEST_F(CliProgram, HelpAndVersionGoToStandardOutput)
{
    const auto help = RunConverter({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_EQ(help.err, "");
    EXPECT_THAT(help.out, testing::StartsWith(std::string(cli::kUsageLine)));
    // ".png" is expected in the help text as well as every long option.
    for (const char* option : {"--size", "--output", "--output-dir", "--background", "--filter", "--linear", "--png", "--bmp",
                               "--jobs", "--quiet", "--help", "--version", ".png"})
        EXPECT_THAT(help.out, HasSubstr(option));

    const auto version = RunConverter({"-V"});
    EXPECT_EQ(version.exitCode, 0);
    // The name, the version and one "\n", on standard output only.
    EXPECT_EQ(version.out, std::string("qvtarvel-convert ") + QV_PROJECT_VERSION + "\n");
}

TEST_F(CliProgram, ProgressOnlyWhenStandardErrorIsATerminal)
{
    const std::string a = Write("a.bmp", Picture(2, 2));
    const std::string b = Write("b.bmp", Picture(2, 2));

    // Standard error is a file here, so nothing is written to it for a run with no failure.
    const auto piped = RunConverter({a, b});
    EXPECT_EQ(piped.exitCode, 0);
    EXPECT_EQ(piped.err, "");

    // One job at a time, so the pictures finish in the order given.
    const auto shown = clitest::RunConverterOnTerminal({"-j", "1", a, b}, 200);
    EXPECT_EQ(shown.exitCode, 0);
    EXPECT_THAT(shown.err, HasSubstr("\r[1/2] " + a));
    EXPECT_THAT(shown.err, HasSubstr("\r[2/2] " + b));
    // The terminal is raw and adds no "\n", so this shows the converter wrote none: each progress
    // line was started with "\r" over the last.
    EXPECT_EQ(shown.err.find('\n'), std::string::npos);

    // With -q nothing is written even on a terminal.
    const auto quiet = clitest::RunConverterOnTerminal({"-q", a, b}, 200);
    EXPECT_EQ(quiet.exitCode, 0);
    EXPECT_EQ(quiet.err, "");
}

} // namespace
