// Icons we write, read back by decoders that share no code with us:
// ImageMagick, Python's PIL, icoutils' icotool and netpbm's winicontopam. Each
// must see the icon's size, every white pixel of the source picture transparent
// and every other pixel opaque with its own colour.
//
// A reader whose tool is missing is skipped with a message; when the test
// packages are installed at least three readers must work.

#include "icon/icon_maker.h"
#include "icon/icon_object.h"
#include "picture/raster_bitmap.h"
#include "platform/gdi_types.h"
#include "tests/support/file_contents.h"
#include "tests/support/gdi_test_helpers.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using picture::TRasterBitmap;
using platform::COLORREF;
using platform::RGB;

// The sizes of the size list.
constexpr int kSizes[] = {16, 24, 32, 48, 64, 72, 96, 128};
using gdi_test::kWhite;
// The Debian packages of the readers below (the test packages of the set-up script).
constexpr const char* kReaderPackages[] = {"imagemagick", "python3-pil", "icoutils", "netpbm"};

// ---- running the tools -----------------------------------------------------------

std::string Quoted(const std::string& text)
{
    std::string quoted = "'";
    for (char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

struct Ran {
    int code = -1;
    std::string out, err;
};

// Runs a shell command with no input; its output goes through files in `folder`.
Ran Run(const std::string& command, const fs::path& folder)
{
    const fs::path out = folder / "stdout", err = folder / "stderr";
    const int status = std::system(
        (command + " </dev/null >" + Quoted(out.string()) + " 2>" + Quoted(err.string())).c_str());
    Ran ran;
    ran.code = (status != -1 && WIFEXITED(status)) ? WEXITSTATUS(status) : -1;
    ran.out = qvtest::ReadFileText(out);
    ran.err = qvtest::ReadFileText(err);
    return ran;
}

// The program's path: `preferred` when it exists, else `name` found on PATH; empty when neither.
std::string FindProgram(const std::string& name, const std::string& preferred = "")
{
    if (!preferred.empty() && ::access(preferred.c_str(), X_OK) == 0)
        return preferred;
    const char* path = std::getenv("PATH");
    std::istringstream folders(path != nullptr ? path : "");
    std::string folder;
    while (std::getline(folders, folder, ':')) {
        const fs::path candidate = fs::path(folder.empty() ? "." : folder) / name;
        if (::access(candidate.c_str(), X_OK) == 0)
            return candidate.string();
    }
    return "";
}

bool PackageInstalled(const std::string& package)
{
    const std::string command = "dpkg-query -W -f='${Status}' " + Quoted(package) + " 2>/dev/null";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr)
        return false;
    std::string status;
    char buffer[256];
    std::size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        status.append(buffer, got);
    ::pclose(pipe);
    return status == "install ok installed";
}

// ---- decoded pictures ------------------------------------------------------------

struct Rgba {
    int width = 0, height = 0;
    std::vector<std::uint8_t> pixels; // R, G, B, A per pixel, rows top to bottom

    const std::uint8_t* At(int x, int y) const { return &pixels[(static_cast<std::size_t>(y) * width + x) * 4]; }
};

struct Decoded {
    std::optional<Rgba> picture;
    std::string error;
};

Decoded Failed(std::string why) { return {std::nullopt, std::move(why)}; }

// A netpbm PAM file with 8-bit samples: RGB_ALPHA, RGB, GRAYSCALE or GRAYSCALE_ALPHA.
Decoded ParsePam(const std::string& bytes)
{
    std::istringstream in(bytes);
    std::string line;
    if (!std::getline(in, line) || line != "P7")
        return Failed("not a PAM file");
    int width = 0, height = 0, depth = 0, maxval = 0;
    while (std::getline(in, line) && line != "ENDHDR") {
        std::istringstream fields(line);
        std::string key;
        fields >> key;
        if (key == "WIDTH")
            fields >> width;
        else if (key == "HEIGHT")
            fields >> height;
        else if (key == "DEPTH")
            fields >> depth;
        else if (key == "MAXVAL")
            fields >> maxval;
    }
    if (line != "ENDHDR" || width <= 0 || height <= 0 || depth < 1 || depth > 4 || maxval != 255)
        return Failed("unexpected PAM header: " + bytes.substr(0, 120));
    const std::size_t start = static_cast<std::size_t>(in.tellg());
    const std::size_t samples = static_cast<std::size_t>(width) * height * depth;
    if (bytes.size() < start + samples)
        return Failed("PAM shorter than its header says");
    Rgba picture{width, height, {}};
    picture.pixels.reserve(static_cast<std::size_t>(width) * height * 4);
    for (std::size_t i = 0; i < static_cast<std::size_t>(width) * height; ++i) {
        const auto* s = reinterpret_cast<const std::uint8_t*>(bytes.data() + start + i * depth);
        const bool gray = depth <= 2, alpha = depth == 2 || depth == 4;
        picture.pixels.push_back(s[0]);
        picture.pixels.push_back(gray ? s[0] : s[1]);
        picture.pixels.push_back(gray ? s[0] : s[2]);
        picture.pixels.push_back(alpha ? s[depth - 1] : 255);
    }
    return {picture, ""};
}

// The PAM a tool wrote to `pam`, or to its standard output when no file is given.
Decoded PamOf(const Ran& ran, const std::string& tool, const fs::path& pam = {})
{
    if (ran.code != 0)
        return Failed(tool + " failed (exit " + std::to_string(ran.code) + "): " + ran.err);
    return ParsePam(pam.empty() ? ran.out : qvtest::ReadFileText(pam));
}

// ---- the readers -----------------------------------------------------------------

struct Reader {
    std::string name;
    // Empty when the reader can run, else why it cannot.
    std::function<std::string()> missing;
    std::function<Decoded(const fs::path& icon, const fs::path& folder)> read;
};

void PrintTo(const Reader& reader, std::ostream* os) { *os << reader.name; }

// Debian's ImageMagick on purpose: another `convert` may come first on PATH.
std::string ImageMagick() { return FindProgram("convert", "/usr/bin/convert"); }
// Debian's interpreter on purpose: another python3 may come first on PATH and lack PIL.
constexpr const char* kPython = "/usr/bin/python3";

// Writes PIL's RGBA reading of argv[1] as a PAM file to argv[2].
constexpr const char* kPilToPam = R"(
import sys
from PIL import Image
with Image.open(sys.argv[1]) as picture:
    rgba = picture.convert("RGBA")
with open(sys.argv[2], "wb") as out:
    out.write(b"P7\nWIDTH %d\nHEIGHT %d\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n" % rgba.size)
    out.write(rgba.tobytes())
)";

std::vector<Reader> Readers()
{
    std::vector<Reader> readers;
    readers.push_back({"ImageMagick",
                       [] {
                           return ImageMagick().empty() ? std::string("convert not found (Debian imagemagick)") : "";
                       },
                       [](const fs::path& icon, const fs::path& folder) {
                           const fs::path pam = folder / "magick.pam";
                           const Ran ran = Run(Quoted(ImageMagick()) + " " + Quoted(icon.string()) + " -depth 8 " +
                                                   Quoted("pam:" + pam.string()),
                                               folder);
                           return PamOf(ran, "convert", pam);
                       }});
    readers.push_back({"PIL",
                       [] {
                           if (::access(kPython, X_OK) != 0)
                               return std::string(kPython) + " not found";
                           const Ran ran = Run(std::string(kPython) + " -c 'import PIL'", fs::temp_directory_path());
                           return ran.code == 0 ? std::string() : "PIL cannot be imported (Debian python3-pil)";
                       },
                       [](const fs::path& icon, const fs::path& folder) {
                           const fs::path pam = folder / "pil.pam";
                           const Ran ran = Run(std::string(kPython) + " -c " + Quoted(kPilToPam) + " " +
                                                   Quoted(icon.string()) + " " + Quoted(pam.string()),
                                               folder);
                           return PamOf(ran, "PIL", pam);
                       }});
    readers.push_back(
        {"icotool",
         [] {
             if (FindProgram("icotool").empty())
                 return std::string("icotool not found (Debian icoutils)");
             return FindProgram("pngtopam").empty()
                        ? std::string("pngtopam not found (Debian netpbm), needed to read icotool's PNG")
                        : "";
         },
         [](const fs::path& icon, const fs::path& folder) {
             // The listing must be clean: icotool warns about fields it finds wrong.
             const Ran list = Run("icotool -l " + Quoted(icon.string()), folder);
             if (list.code != 0 || !list.err.empty())
                 return Failed("icotool -l complained (exit " + std::to_string(list.code) + "): " + list.err);
             if (list.out.find("--bit-depth=32") == std::string::npos)
                 return Failed("icotool -l lists no 32-bit image: " + list.out);
             const fs::path extracted = folder / ("icotool-" + icon.stem().string());
             fs::create_directories(extracted);
             const Ran extract =
                 Run("icotool -x -o " + Quoted(extracted.string()) + " " + Quoted(icon.string()), folder);
             if (extract.code != 0 || !extract.err.empty())
                 return Failed("icotool -x failed (exit " + std::to_string(extract.code) + "): " + extract.err);
             std::vector<fs::path> pngs;
             for (const auto& entry : fs::directory_iterator(extracted))
                 pngs.push_back(entry.path());
             if (pngs.size() != 1)
                 return Failed("icotool -x gave " + std::to_string(pngs.size()) + " files, not 1");
             return PamOf(Run("pngtopam -alphapam " + Quoted(pngs[0].string()), folder), "pngtopam");
         }});
    readers.push_back({"winicontopam",
                       [] {
                           return FindProgram("winicontopam").empty()
                                      ? std::string("winicontopam not found (Debian netpbm)")
                                      : "";
                       },
                       [](const fs::path& icon, const fs::path& folder) {
                           return PamOf(Run("winicontopam " + Quoted(icon.string()), folder), "winicontopam");
                       }});
    return readers;
}

// ---- the icons -------------------------------------------------------------------

// An N x N picture with white areas (a block and diagonal stripes), black
// pixels, a near-white line that must stay opaque, and a colour gradient.
COLORREF SourceColour(int n, int x, int y)
{
    if ((x + y) % 7 == 0 || (x < n / 4 && y < n / 2))
        return kWhite;
    if (x == y + 1)
        return RGB(254, 255, 255);
    if ((x * y) % 11 == 0)
        return RGB(0, 0, 0);
    return RGB(static_cast<std::uint8_t>(x * 255 / n), static_cast<std::uint8_t>(y * 255 / n),
               static_cast<std::uint8_t>((x + y) * 3));
}

// The icon the program saves for a capture of this picture: white made transparent.
fs::path SaveIconOfSize(int n, const fs::path& folder)
{
    const auto picture = TRasterBitmap::CreateDeviceBitmap(n, n);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x)
            picture->WritePixel(x, y, SourceColour(n, x, y));
    const auto iconObject = icon::TIconObject::CreateIconObject();
    iconObject->SetHandle(icon::MakeIconFromBitmap(*picture, kWhite).Release());
    EXPECT_FALSE(iconObject->IsEmpty());
    const fs::path path = folder / ("icon" + std::to_string(n) + ".ico");
    iconObject->SaveToFile(path.string());
    return path;
}

// Every pixel as the source says: white transparent, anything else opaque in its colour.
void ExpectIconPixels(const Rgba& seen, int n)
{
    ASSERT_EQ(seen.width, n);
    ASSERT_EQ(seen.height, n);
    int wrong = 0;
    for (int y = 0; y < n; ++y) {
        for (int x = 0; x < n; ++x) {
            const COLORREF source = SourceColour(n, x, y);
            const std::uint8_t* p = seen.At(x, y);
            const bool ok = source == kWhite ? p[3] == 0
                                             : p[3] == 255 && RGB(p[0], p[1], p[2]) == source;
            if (!ok && ++wrong <= 5)
                ADD_FAILURE() << "pixel " << x << "," << y << ": source 0x" << std::hex << source << ", read rgba "
                              << std::dec << int{p[0]} << "," << int{p[1]} << "," << int{p[2]} << "," << int{p[3]};
        }
    }
    EXPECT_EQ(wrong, 0) << "pixels read wrongly";
}

class IcoCrossCheck : public ::testing::TestWithParam<Reader> {};

TEST_P(IcoCrossCheck, ReaderSeesEverySizeWithWhiteTransparent)
{
    const Reader& reader = GetParam();
    if (const std::string missing = reader.missing(); !missing.empty())
        GTEST_SKIP() << reader.name << " skipped: " << missing;
    const qvtest::TempFolder folder("qv-ico-crosscheck-");
    for (const int n : kSizes) {
        SCOPED_TRACE(reader.name + " at " + std::to_string(n));
        const fs::path icon = SaveIconOfSize(n, folder.path());
        const Decoded decoded = reader.read(icon, folder.path());
        ASSERT_TRUE(decoded.picture.has_value()) << decoded.error;
        ExpectIconPixels(*decoded.picture, n);
    }
}

INSTANTIATE_TEST_SUITE_P(Readers, IcoCrossCheck, ::testing::ValuesIn(Readers()),
                         [](const ::testing::TestParamInfo<Reader>& param) { return param.param.name; });

TEST(IcoCrossCheck, AtLeastThreeReadersRunWhereTheTestPackagesAreInstalled)
{
    std::string available, missing;
    int count = 0;
    for (const Reader& reader : Readers()) {
        if (const std::string why = reader.missing(); why.empty()) {
            available += " " + reader.name;
            ++count;
        } else {
            missing += "\n  " + reader.name + ": " + why;
        }
    }
    if (count >= 3)
        return;
    bool installed = true;
    for (const char* package : kReaderPackages)
        installed = installed && PackageInstalled(package);
    if (!installed)
        GTEST_SKIP() << "only " << count << " independent ICO readers here (" << available
                     << " ), the test packages are not all installed:" << missing;
    FAIL() << "the test packages are installed, yet only " << count << " ICO readers run (" << available
           << " ):" << missing;
}

} // namespace
