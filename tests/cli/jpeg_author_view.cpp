/*
 * Helpers for the JPEG tests, each driving a command through Shell: jpeg_author_view.py makes a
 * picture and writes Pillow's view of it as a PAM file, the converter turns the picture into an
 * icon, and Pillow reads that icon back. OpaqueBox and LargestDifference then measure the results
 * in memory. Each failure is added as a test failure while the helper still returns false or an
 * empty value, so the caller decides whether to stop.
 */
#include "tests/cli/jpeg_author_view.h"

#include "tests/cli/icon_run.h"
#include "tests/cli/program_run.h"
#include "tests/support/file_contents.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace clitest::jpegview {

namespace {

// Paths are added to this command line wrapped in single quotes by Quoted.
const std::string kScript = "/usr/bin/python3 '" QV_SOURCE_DIR "/tests/cli/jpeg_author_view.py'";

std::string Quoted(const std::string& text)
{
    return "'" + text + "'";
}

} // namespace

bool PillowUsable()
{
    // Exit status 0 only when all three modules import.
    return Shell("/usr/bin/python3 -c 'from PIL import Image, ImageCms, ImageOps' >/dev/null 2>&1") == 0;
}

bool MakeJpeg(const qvtest::TempFolder& folder, const std::string& name, int width, int height, const std::string& how)
{
    const int status = Shell(kScript + " make " + Quoted(folder / name) + " " + std::to_string(width) + " " +
                             std::to_string(height) + " " + how);
    EXPECT_EQ(status, 0) << "cannot make " << name << " " << how;
    return status == 0;
}

Rgba AuthorView(const qvtest::TempFolder& folder, const std::string& name, const std::string& how)
{
    const std::string pam = folder / (name + ".view.pam");
    const int status = Shell(kScript + " view " + Quoted(folder / name) + " " + Quoted(pam) + " " + how);
    EXPECT_EQ(status, 0) << "Pillow cannot view " << name << " " << how;
    // The PAM is read only after a zero status; otherwise the empty view also sets off the next
    // expectation.
    Rgba view = status == 0 ? qvtest::ReadPam(pam) : Rgba{};
    EXPECT_FALSE(view.Empty()) << "no view of " << name;
    return view;
}

Converted Convert(const qvtest::TempFolder& folder, const std::string& name, const std::vector<std::string>& arguments)
{
    const std::string icon = folder / (name + ".ico");
    // An icon left by an earlier run is removed first, so a run that writes nothing leaves
    // converted.icon empty.
    std::filesystem::remove(icon);
    std::vector<std::string> all = arguments;
    all.insert(all.end(), {"-o", icon, folder / name});
    const ProgramRun run = RunConverter(all);
    Converted converted{run.exitCode, run.err, {}};
    if (std::filesystem::exists(icon))
        converted.icon = qvtest::ReadFileBytes(icon);
    return converted;
}

Rgba FirstImage(const qvtest::TempFolder& folder, const std::vector<std::uint8_t>& icon)
{
    const std::vector<qvtest::PilImage> images = ImagesByPil(folder, icon);
    // Four channels are required because the Rgba is built from Pillow's pixels as they are.
    if (images.empty() || images[0].status != qvtest::PilImage::Status::Decoded || images[0].channels != 4) {
        ADD_FAILURE() << "Pillow gives no RGBA image of the icon";
        return Rgba{};
    }
    return Rgba{images[0].width, images[0].height, images[0].pixels};
}

Box OpaqueBox(const Rgba& image)
{
    // The box starts inverted, so with no visible pixel it stays so: a 48 x 48 transparent image
    // gives {48, 48, 0, 0}.
    Box box{image.width, image.height, 0, 0};
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            if (image.At(x, y)[3] != 0) {
                box.left = std::min(box.left, x);
                box.top = std::min(box.top, y);
                box.right = std::max(box.right, x + 1);
                box.bottom = std::max(box.bottom, y + 1);
            }
    return box;
}

int LargestDifference(const Rgba& image, int x, int y, const Rgba& reference)
{
    // 256 is above any channel difference (at most 255), so an empty image or an area that does
    // not fit fails every bound.
    if (image.Empty() || reference.Empty() || x < 0 || y < 0 || x + reference.width > image.width ||
        y + reference.height > image.height)
        return 256;
    int largest = 0;
    for (int ry = 0; ry < reference.height; ++ry)
        for (int rx = 0; rx < reference.width; ++rx)
            for (int c = 0; c < 3; ++c)
                largest = std::max(largest, std::abs(image.At(x + rx, y + ry)[c] - reference.At(rx, ry)[c]));
    return largest;
}

} // namespace clitest::jpegview
