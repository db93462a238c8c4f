// The converter's own conversion of matrix-and-curves RGB profiles to sRGB
// against lcms2's general transform of the same profile, on every such
// profile installed with the system's colour data.

#include "colour/srgb_transform.h"

#include <lcms2.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Reads the whole file in binary mode into a byte vector, which is handed to both the converter
// and lcms2 so that each parses the same bytes.
std::vector<std::uint8_t> FileBytes(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// Every RGB profile of the colour data folders.
std::vector<fs::path> RgbProfiles()
{
    // Collects the path of each RGB profile found in two system colour folders.
    std::vector<fs::path> found;
    for (const char* folder : {"/usr/share/color/icc/colord", "/usr/share/color/icc/ghostscript"}) {
        std::error_code error;
        // The error_code overload means a folder that is missing or unreadable yields no entries
        // instead of throwing, so the test can still skip cleanly when nothing is installed.
        for (const auto& entry : fs::directory_iterator(folder, error)) {
            cmsHPROFILE profile = cmsOpenProfileFromFile(entry.path().c_str(), "r");
            if (profile != nullptr) {
                // Device links are left out because a link cannot serve as the source profile of
                // an ordinary transform to sRGB.
                if (cmsGetColorSpace(profile) == cmsSigRgbData && cmsGetDeviceClass(profile) != cmsSigLinkClass) {
                    found.push_back(entry.path());
                }
                // Each profile is opened only to read its header and is closed right away; the
                // test reopens it later from its bytes.
                cmsCloseProfile(profile);
            }
        }
    }
    return found;
}

// A 33 x 33 x 33 grid of colours with alpha, as RGBA.
std::vector<std::uint8_t> Grid()
{
    std::vector<std::uint8_t> pixels;
    // Channels run 0, 8, …, 256 and are clamped, so 255 is on the grid: 33 steps each, 35937
    // pixels.
    for (int r = 0; r <= 256; r += 8)
        for (int g = 0; g <= 256; g += 8)
            for (int b = 0; b <= 256; b += 8) {
                // Alpha is r ^ g ^ b cut to 8 bits, giving varied alpha values so the test can
                // check that alpha passes through unchanged.
                pixels.insert(pixels.end(), {std::uint8_t(std::min(r, 255)), std::uint8_t(std::min(g, 255)),
                                             std::uint8_t(std::min(b, 255)), std::uint8_t(r ^ g ^ b)});
            }
    return pixels;
}

TEST(MatrixShaper, EveryInstalledRgbProfileConvertsAsLcms2ConvertsIt)
{
    const std::vector<fs::path> profiles = RgbProfiles();
    // Skips rather than passes vacuously when neither colour data package provides a profile.
    if (profiles.empty()) {
        GTEST_SKIP() << "no RGB profile installed (packages colord-data, libgs-common)";
    }
    const std::vector<std::uint8_t> grid = Grid();
    const std::size_t count = grid.size() / 4;
    // One sRGB profile is the destination for every source profile and is closed after the loop.
    cmsHPROFILE srgb = cmsCreate_sRGBProfile();
    for (const fs::path& path : profiles) {
        SCOPED_TRACE(path.filename().string());
        const std::vector<std::uint8_t> bytes = FileBytes(path);
        const auto ours = colour::SrgbTransform::For(bytes, colour::PixelLayout::Rgba);
        ASSERT_TRUE(ours) << ours.Diagnostic();
        std::vector<std::uint8_t> converted(grid.size());
        ours->Convert(grid.data(), converted.data(), count);

        cmsHPROFILE source = cmsOpenProfileFromMem(bytes.data(), static_cast<cmsUInt32Number>(bytes.size()));
        // The perceptual intent with cmsFLAGS_COPY_ALPHA makes lcms2 carry alpha over unchanged,
        // as the converter is expected to.
        cmsHTRANSFORM lcms = cmsCreateTransform(source, TYPE_RGBA_8, srgb, TYPE_RGBA_8, INTENT_PERCEPTUAL,
                                                cmsFLAGS_COPY_ALPHA);
        ASSERT_NE(lcms, nullptr);
        std::vector<std::uint8_t> expected(grid.size());
        cmsDoTransform(lcms, grid.data(), expected.data(), static_cast<cmsUInt32Number>(count));
        cmsDeleteTransform(lcms);
        cmsCloseProfile(source);

        int largest = 0;
        for (std::size_t i = 0; i < grid.size(); ++i) {
            if (i % 4 == 3) {
                // Alpha must match the grid exactly, while colour only has to be close.
                ASSERT_EQ(converted[i], grid[i]) << "alpha of pixel " << i / 4;
                continue;
            }
            largest = std::max(largest, std::abs(int{converted[i]} - int{expected[i]}));
        }
        // Across every colour sample of the grid, the converter may differ from lcms2 by at most
        // one step.
        EXPECT_LE(largest, 1);
    }
    cmsCloseProfile(srgb);
}

} // namespace
