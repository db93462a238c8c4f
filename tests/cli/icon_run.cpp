/*
 * Runs the built converter on one picture and reads the resulting icon back through Pillow. IconOf
 * writes the picture into the folder, prepends -q and -o with an icon path beside it, and returns
 * that icon's bytes on success. ImagesByPil writes those bytes under a fresh name, walks the icon
 * directory, and asks Pillow to decode each image at its stored offset.
 */
#include "tests/cli/icon_run.h"

#include "picture/ico_format.h"
#include "tests/cli/program_run.h"
#include "tests/support/file_contents.h"
#include "tests/support/pil_icon_reference.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>

namespace clitest {

IconBytes IconOf(const qvtest::TempFolder& folder, const std::string& name, const std::vector<std::uint8_t>& picture,
                 const std::vector<std::string>& arguments)
{
    const std::string path = folder.WriteFile(name, picture);
    const std::string icon = path + ".ico";
    std::vector<std::string> all = {"-q", "-o", icon};
    all.insert(all.end(), arguments.begin(), arguments.end());
    all.push_back(path);
    const ProgramRun run = RunConverter(all);
    EXPECT_EQ(run.exitCode, 0) << name << ": " << run.err;
    return run.exitCode == 0 ? qvtest::ReadFileBytes(icon) : IconBytes{};
}

std::vector<qvtest::PilImage> ImagesByPil(const qvtest::TempFolder& folder, const IconBytes& bytes)
{
    // Each call gets its own read-back file name, so several read-backs in one folder keep their
    // own files.
    static std::atomic<int> serial{0};
    const std::string file = folder.WriteFile("read-back-" + std::to_string(serial++) + ".ico", bytes);
    std::vector<qvtest::PilImage> images;
    if (bytes.size() < 6) {
        ADD_FAILURE() << "no icon to read back";
        return images;
    }
    // The image count is the little-endian 16-bit value at bytes 4 and 5 of the header; bytes 2, 0
    // there mean 2 images.
    const std::size_t count = bytes[4] | static_cast<std::size_t>(bytes[5]) << 8;
    // The loop stops at the stated count or at the first entry that would run past the bytes, so a
    // short directory yields fewer images.
    for (std::size_t i = 0; i < count && 6 + (i + 1) * sizeof(picture::ICONDIRENTRY) <= bytes.size(); ++i) {
        picture::ICONDIRENTRY entry{};
        std::memcpy(&entry, bytes.data() + 6 + i * sizeof entry, sizeof entry);
        qvtest::PilImage image = qvtest::DecodeIconImageWithPil(file, entry.dwImageOffset);
        // Only this image is returned, so the caller sees Unavailable in the first image and can
        // skip.
        if (image.status == qvtest::PilImage::Status::Unavailable) {
            return {image};
        }
        if (image.status != qvtest::PilImage::Status::Decoded) {
            ADD_FAILURE() << "Pillow cannot read image " << i << ": " << image.message;
            return {};
        }
        images.push_back(std::move(image));
    }
    return images;
}

} // namespace clitest
