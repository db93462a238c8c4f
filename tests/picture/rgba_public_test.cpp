// The converter's own readers over the public test pictures: every file read
// or refused with a reason, never a crash; where both it and PIL read a PNG
// or one of bmpsuite's good BMPs, the same pixels.

#include "picture/rgba/bmp_reader.h"
#include "picture/rgba/ico_reader.h"
#include "picture/rgba/png_reader.h"
#include "tests/support/pil_reference.h"
#include "tests/support/public_testdata.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

namespace fs = std::filesystem;

const fs::path kRoot = qvtest::PublicFolder("");

class RgbaReadersOnPublicFiles : public ::testing::TestWithParam<std::string> {};

TEST_P(RgbaReadersOnPublicFiles, ReadAsPilReadsThemOrSayWhyNot)
{
    if (GetParam().empty())
        GTEST_SKIP() << qvtest::NoPublicFiles("PNG, BMP or ICO", kRoot, "converter's reader");
    const fs::path path = kRoot / GetParam();
    const std::string extension = path.extension().string();
    if (extension == ".ico" || extension == ".cur") {
        const auto images = picture::ReadIconImagesFile(path.string());
        EXPECT_TRUE(images || !images.Diagnostic().empty());
        qvtest::PrintOutcome(GetParam(), images ? std::to_string(images->size()) + " images" : images.Diagnostic());
        return;
    }
    const bool png = extension == ".png";
    const auto image = png ? picture::ReadPngFile(path.string()) : picture::ReadRgbaBmpFile(path.string());
    if (!image) {
        EXPECT_FALSE(image.Diagnostic().empty());
        qvtest::PrintOutcome(GetParam(), "refused: " + image.Diagnostic());
        return;
    }
    qvtest::PrintOutcome(GetParam(), std::to_string(image->width) + " x " + std::to_string(image->height));
    // bmpsuite's good files only: the questionable and bad ones are where readers differ.
    if (!png && GetParam().find("bmpsuite-g/") != 0)
        return;
    const qvtest::PilImage pil = qvtest::RunPilScript("pil_rgba_reference.py", {path.string()}, 4);
    if (pil.status != qvtest::PilImage::Status::Decoded)
        return; // PIL refuses what we read: nothing to compare
    ASSERT_EQ(image->width, pil.width);
    ASSERT_EQ(image->height, pil.height);
    // PIL compares the tRNS value of a gray below 8 bits with the widened
    // samples, so it keeps them all opaque: there only the colours are compared.
    const std::size_t compared = GetParam().find("tbbn0g04") != std::string::npos ? 3 : 4;
    int wrong = 0;
    for (std::size_t i = 0; i < image->pixels.size(); i += 4)
        if (std::memcmp(&image->pixels[i], &pil.pixels[i], compared) != 0 && wrong++ < 3)
            ADD_FAILURE() << "pixel " << i / 4 % image->width << ", " << i / 4 / image->width << " differs from PIL's";
}

std::vector<std::string> Files()
{
    std::vector<std::string> files;
    for (const char* folder : {"png", "bmp", "ico"})
        for (const std::string& name : qvtest::PublicFiles(kRoot / folder, {".png", ".bmp", ".ico", ".cur"}))
            if (!name.empty() && name.find("reference") == std::string::npos)
                files.push_back(std::string(folder) + "/" + name);
    if (files.empty())
        files.emplace_back();
    return files;
}

INSTANTIATE_TEST_SUITE_P(PublicFiles, RgbaReadersOnPublicFiles, ::testing::ValuesIn(Files()),
                         qvtest::FileParamNameWithExtension);

} // namespace
