// SVG documents through the built converter: every size is drawn anew, so
// each icon image is rsvg-convert's own drawing at that size (read back by
// Pillow), which the same document drawn once large and shrunk is not; a
// compressed document and a document under another name give the same icon;
// the ways, trimming and the one-line refusals apply as to every picture; a
// reference outside the document's folder or on the network loads nothing.

#include "tests/cli/icon_run.h"
#include "tests/cli/program_run.h"
#include "tests/support/file_contents.h"
#include "tests/support/pil_reference.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;
using qvtest::PilImage;

Bytes Text(std::string_view text)
{
    return Bytes(text.begin(), text.end());
}

using clitest::Shell;

// Curves, a diagonal edge, a gradient and partial transparency, square.
constexpr std::string_view kSquareLogo = R"svg(<?xml version="1.0" encoding="UTF-8"?>
<!-- a logo drawn by hand -->
<svg xmlns="http://www.w3.org/2000/svg" width="64" height="64" viewBox="0 0 64 64">
  <defs><linearGradient id="g" x1="0" y1="0" x2="1" y2="1">
    <stop offset="0" stop-color="#1d6fe0"/><stop offset="1" stop-color="#7a2ad8"/></linearGradient></defs>
  <rect x="3" y="3" width="58" height="58" rx="13" fill="url(#g)"/>
  <circle cx="24" cy="26" r="11.5" fill="#ffd23f"/>
  <path d="M30 52 L47 17 L57 52 Z" fill="#ff5a5a" fill-opacity="0.75"/>
</svg>
)svg";

// Twice as wide as high, its size given by its viewBox alone.
constexpr std::string_view kWideBanner = R"svg(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 90 45">
  <ellipse cx="45" cy="22.5" rx="40" ry="18" fill="#2a9d8f"/>
  <path d="M10 40 Q45 -10 80 40" stroke="#e76f51" stroke-width="4" fill="none"/>
</svg>
)svg";

const std::vector<int> kSizes = {16, 32, 48, 256};

std::vector<std::string> SizeArguments()
{
    std::vector<std::string> arguments;
    for (const int size : kSizes)
        arguments.insert(arguments.end(), {"-s", std::to_string(size)});
    return arguments;
}

bool HaveRsvgConvert()
{
    return Shell("command -v rsvg-convert >/dev/null 2>&1") == 0;
}

// rsvg-convert's drawing of `svg` at width x height, as Pillow reads it.
PilImage RsvgDrawing(const qvtest::TempFolder& folder, const std::string& svg, int width, int height)
{
    const std::string png = folder / ("rsvg-" + std::to_string(width) + "x" + std::to_string(height) + ".png");
    EXPECT_EQ(Shell("rsvg-convert -w " + std::to_string(width) + " -h " + std::to_string(height) + " -o '" + png +
                    "' '" + svg + "'"),
              0);
    return qvtest::RunPilScript("pil_rgba_reference.py", {png}, 4);
}

int Premultiplied(const PilImage& image, int x, int y, int channel)
{
    const std::uint8_t* pixel = image.pixels.data() + (static_cast<std::size_t>(y) * image.width + x) * 4;
    return channel == 3 ? pixel[3] : (pixel[channel] * pixel[3] + 127) / 255;
}

// The largest difference of premultiplied values between `drawing` and the
// icon image's pixels from (0, top); every icon pixel outside them must be
// fully transparent, or the difference is 255.
int LargestDifference(const PilImage& icon, const PilImage& drawing, int top)
{
    int largest = 0;
    for (int y = 0; y < icon.height; ++y)
        for (int x = 0; x < icon.width; ++x) {
            const bool inside = y >= top && y < top + drawing.height && x < drawing.width;
            for (int channel = 0; channel < 4; ++channel) {
                const int ours = Premultiplied(icon, x, y, channel);
                const int theirs = inside ? Premultiplied(drawing, x, y - top, channel) : 0;
                largest = std::max(largest, std::abs(ours - theirs));
            }
        }
    return largest;
}

// Pillow's images of the icon, or a skip when Pillow is not there.
#define QV_IMAGES_OR_SKIP(images, folder, icon)                                                                   \
    const std::vector<PilImage> images = clitest::ImagesByPil(folder, icon);                                     \
    ASSERT_FALSE(images.empty());                                                                                 \
    if (images.front().status == PilImage::Status::Unavailable)                                                   \
        GTEST_SKIP() << images.front().message;

TEST(SvgIcons, EachSizeIsRsvgConvertsDrawingAtThatSize)
{
    if (!HaveRsvgConvert())
        GTEST_SKIP() << "rsvg-convert is not installed";
    const qvtest::TempFolder folder("qv-svg");
    const struct {
        const char* name;
        std::string_view document;
        int heightPerWidth; // the fitted drawing's height is the size divided by this
    } cases[] = {{"logo.svg", kSquareLogo, 1}, {"banner.svg", kWideBanner, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const clitest::IconBytes icon = clitest::IconOf(folder, c.name, Text(c.document), SizeArguments());
        QV_IMAGES_OR_SKIP(images, folder, icon);
        ASSERT_EQ(images.size(), kSizes.size());
        for (std::size_t i = 0; i < kSizes.size(); ++i) {
            SCOPED_TRACE(kSizes[i]);
            const int height = kSizes[i] / c.heightPerWidth;
            const PilImage drawing = RsvgDrawing(folder, folder / c.name, kSizes[i], height);
            ASSERT_EQ(drawing.status, PilImage::Status::Decoded) << drawing.message;
            ASSERT_EQ(images[i].width, kSizes[i]);
            EXPECT_LE(LargestDifference(images[i], drawing, (kSizes[i] - height) / 2), 1);
        }
    }
}

TEST(SvgIcons, OneLargeDrawingShrunkIsNotWhatTheyAreComparedWith)
{
    if (!HaveRsvgConvert())
        GTEST_SKIP() << "rsvg-convert is not installed";
    // What the converter would make if it drew the document once at 256 and
    // shrank that: the comparison above tells the two apart.
    const qvtest::TempFolder folder("qv-svg");
    const std::string svg = folder.WriteFile("logo.svg", Text(kSquareLogo));
    const std::string large = folder / "large.png";
    ASSERT_EQ(Shell("rsvg-convert -w 256 -h 256 -o '" + large + "' '" + svg + "'"), 0);
    const clitest::IconBytes shrunk = clitest::IconOf(folder, "large.png", qvtest::ReadFileBytes(large), {"-s", "16"});
    QV_IMAGES_OR_SKIP(images, folder, shrunk);
    const PilImage drawing = RsvgDrawing(folder, svg, 16, 16);
    ASSERT_EQ(drawing.status, PilImage::Status::Decoded) << drawing.message;
    EXPECT_GT(LargestDifference(images.front(), drawing, 0), 8);
}

TEST(SvgIcons, CompressedOrRenamedTheDocumentGivesTheSameIcon)
{
    const qvtest::TempFolder folder("qv-svg");
    const std::string svg = folder.WriteFile("logo.svg", Text(kSquareLogo));
    ASSERT_EQ(Shell("gzip -n -c '" + svg + "' > '" + (folder / "logo.svgz") + "'"), 0);
    const Bytes packed = qvtest::ReadFileBytes(folder / "logo.svgz");
    const clitest::IconBytes plain = clitest::IconOf(folder, "plain.svg", Text(kSquareLogo), SizeArguments());
    ASSERT_FALSE(plain.empty());
    const struct {
        const char* name;
        Bytes bytes;
    } cases[] = {
        {"packed.svgz", packed},
        {"packed.dat", packed},
        {"drawing.dat", Text(kSquareLogo)},
        {"drawing.png", Text(kSquareLogo)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(clitest::IconOf(folder, c.name, c.bytes, SizeArguments()), plain);
    }
}

TEST(SvgIcons, OnWhiteAndTrimmedAsEveryPicture)
{
    const qvtest::TempFolder folder("qv-svg");
    // A 20 x 40 bar in the middle of a 100 x 100 transparent page.
    const Bytes page = Text(R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="100" height="100">
  <rect x="40" y="30" width="20" height="40" fill="#204080"/></svg>)svg");
    {
        SCOPED_TRACE("on white");
        const clitest::IconBytes icon = clitest::IconOf(folder, "page.svg", page, {"-s", "32", "-b", "white"});
        QV_IMAGES_OR_SKIP(images, folder, icon);
        const PilImage& image = images.front();
        for (std::size_t at = 3; at < image.pixels.size(); at += 4)
            ASSERT_TRUE(image.pixels[at] == 0 || image.pixels[at] == 255) << "alpha " << int(image.pixels[at]);
        EXPECT_EQ(image.AlphaAt(2, 2), 0); // white keyed
        EXPECT_EQ(image.AlphaAt(16, 16), 255);
        EXPECT_EQ(image.ColorAt(16, 16), 0x804020u);
    }
    {
        SCOPED_TRACE("trimmed");
        const clitest::IconBytes icon = clitest::IconOf(folder, "bar.svg", page, {"-s", "32", "--trim"});
        QV_IMAGES_OR_SKIP(images, folder, icon);
        const PilImage& image = images.front();
        // The bar alone, fitted: 16 x 32 from column 8 (its edges a little
        // soft, as the large drawing they were found on).
        for (int y = 0; y < 32; ++y) {
            EXPECT_EQ(image.AlphaAt(7, y), 0) << y;
            EXPECT_GT(image.AlphaAt(8, y), 200) << y;
            EXPECT_GT(image.AlphaAt(23, y), 200) << y;
            EXPECT_EQ(image.AlphaAt(24, y), 0) << y;
        }
        EXPECT_EQ(image.AlphaAt(16, 16), 255);
    }
}

TEST(SvgIcons, ADocumentThatCannotBeDrawnIsRefusedInOneLine)
{
    const qvtest::TempFolder folder("qv-svg");
    const std::string spaces = folder / "spaces.svgz";
    // 65 MiB of white space in a gzip stream of some 65 KiB: past the unpacked limit.
    ASSERT_EQ(Shell("head -c 68157440 /dev/zero | tr '\\0' ' ' | gzip -n > '" + spaces + "'"), 0);
    const std::string whole = folder.WriteFile("logo.svg", Text(kSquareLogo));
    ASSERT_EQ(Shell("gzip -n -c '" + whole + "' > '" + (folder / "whole.svgz") + "'"), 0);
    Bytes cut = qvtest::ReadFileBytes(folder / "whole.svgz");
    cut.resize(cut.size() / 2);
    // librsvg would unpack an inner stream itself, past the limit on the unpacked document.
    ASSERT_EQ(Shell("gzip -n -c '" + (folder / "whole.svgz") + "' > '" + (folder / "twice.svgz") + "'"), 0);
    const struct {
        const char* name;
        Bytes bytes;
        const char* reason; // what the line says after "cannot be read as an SVG picture: "
    } cases[] = {
        {"sizeless.svg", Text(R"svg(<svg xmlns="http://www.w3.org/2000/svg"><rect width="5" height="5"/></svg>)svg"),
         "it has no usable size: neither a width and height nor a viewBox of positive size"},
        {"flat.svg", Text(R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="10" height="0"/>)svg"),
         "it has no usable size: neither a width and height nor a viewBox of positive size"},
        {"broken.svg", Text("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"8\" height=\"8\"><rect"), nullptr},
        {"noise.svg", Text("not a drawing at all"), nullptr},
        {"cut.svgz", cut, "its compressed data ends early"},
        {"twice.svgz", qvtest::ReadFileBytes(folder / "twice.svgz"), "its compressed data is itself compressed"},
        {"spaces.svgz", qvtest::ReadFileBytes(spaces), "it is larger than 64 MiB unpacked"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = folder.WriteFile(c.name, c.bytes);
        const clitest::ProgramRun run = clitest::RunConverter({"-q", "-o", folder / "out.ico", path});
        EXPECT_EQ(run.exitCode, 1);
        const std::vector<std::string> lines = clitest::Lines(run.err);
        ASSERT_EQ(lines.size(), 2u) << run.err; // its line, then the failures' count
        EXPECT_EQ(lines.back(), "1 of 1 pictures failed");
        const std::string start = "qvtarvel-convert: " + path + ": cannot be read as an SVG picture: ";
        ASSERT_EQ(lines.front().substr(0, start.size()), start);
        if (c.reason != nullptr) {
            EXPECT_EQ(lines.front().substr(start.size()), c.reason);
        }
        EXPECT_FALSE(std::filesystem::exists(folder / "out.ico"));
    }
}

// A loopback port that takes connections and is never answered; Connected()
// tells whether anything tried.
class Listener {
public:
    Listener()
    {
        socket_ = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (socket_ < 0 || ::bind(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(socket_, 4) != 0 ||
            ::getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return;
        port_ = ntohs(address.sin_port);
    }
    ~Listener()
    {
        if (socket_ >= 0)
            ::close(socket_);
    }
    Listener(const Listener&) = delete;
    Listener& operator=(const Listener&) = delete;

    int Port() const { return port_; }
    bool Connected() const
    {
        const int connection = ::accept(socket_, nullptr, nullptr);
        if (connection < 0)
            return false;
        ::close(connection);
        return true;
    }

private:
    int socket_ = -1;
    int port_ = 0;
};

TEST(SvgIcons, OnlyFilesInTheDocumentsOwnFolderAreDrawn)
{
    const qvtest::TempFolder folder("qv-svg");
    const Listener listener;
    ASSERT_NE(listener.Port(), 0) << "no loopback port to listen on";
    // Two opaque 8 x 8 PNGs, one beside the document's folder and one in it.
    const std::string script = "from PIL import Image\n"
                               "import sys\n"
                               "for name, colour in (('outside.png', (255, 0, 0, 255)), ('inner/inside.png', (0, 255, 0, "
                               "255))):\n"
                               "    Image.new('RGBA', (8, 8), colour).save(sys.argv[1] + '/' + name)\n";
    std::filesystem::create_directory(folder / "inner");
    const std::string maker = folder.WriteFile("make.py", Text(script));
    if (Shell("/usr/bin/python3 '" + maker + "' '" + folder.path().string() + "'") != 0)
        GTEST_SKIP() << "Pillow cannot write the pictures referred to";
    const std::string port = std::to_string(listener.Port());
    const std::string document =
        "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" width=\"30\" "
        "height=\"10\">\n"
        "  <image x=\"0\" y=\"0\" width=\"10\" height=\"10\" xlink:href=\"../outside.png\"/>\n"
        "  <image x=\"10\" y=\"0\" width=\"10\" height=\"10\" xlink:href=\"http://127.0.0.1:" +
        port +
        "/far.png\"/>\n"
        "  <image x=\"20\" y=\"0\" width=\"10\" height=\"10\" href=\"inside.png\"/>\n"
        "</svg>\n";
    const std::string svg = folder.WriteFile("inner/refs.svg", Text(document));
    const clitest::ProgramRun run = clitest::RunConverter({"-q", "-s", "48", "-o", folder / "refs.ico", svg});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const clitest::IconBytes icon = qvtest::ReadFileBytes(folder / "refs.ico");
    QV_IMAGES_OR_SKIP(images, folder, icon);
    const PilImage& image = images.front();
    // 30 x 10 fitted into 48: 48 x 16 from row 16, each picture's place 16 columns wide.
    EXPECT_EQ(image.AlphaAt(8, 24), 0);  // ../outside.png
    EXPECT_EQ(image.AlphaAt(24, 24), 0); // the network
    EXPECT_EQ(image.AlphaAt(40, 24), 255);
    EXPECT_EQ(image.ColorAt(40, 24), 0x00FF00u);
    EXPECT_FALSE(listener.Connected()) << "the converter connected to the address in the document";
}

} // namespace
