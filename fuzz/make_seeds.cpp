// Writes the seed corpora of the fuzz targets, built with the tests' fixture
// builders: a few small valid pictures of every kind each reader takes, and
// some that break a rule on purpose, so the fuzzer starts inside every branch.
//
// usage: make_seeds OUTDIR   (writes OUTDIR/bmp, pcx, jpeg, ico, png, svg)

#include "fuzz/svg_seeds.h"
#include "tests/support/bmp_fixtures.h"
#include "tests/support/ico_fixtures.h"
#include "tests/support/jpeg_fixtures.h"
#include "tests/support/pcx_fixtures.h"
#include "tests/support/png_fixtures.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace testsupport;

// One output subfolder, created with any missing parents. Add names its files seed-0, seed-1 and
// so on by a counter kept per folder, so two functions writing to the same folder (ico) never
// reuse a name.
class SeedFolder {
public:
    SeedFolder(const fs::path& root, const std::string& name) : path_(root / name) { fs::create_directories(path_); }

    void Add(const Bytes& bytes)
    {
        const fs::path file = path_ / ("seed-" + std::to_string(count_++));
        std::ofstream out(file, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        // A failed open or write leaves the stream failed. The exception ends main with status 1,
        // and later folders are not filled.
        if (!out) {
            throw std::runtime_error("cannot write " + file.string());
        }
    }

private:
    fs::path path_;
    int count_ = 0;
};

// Gives repeatable pixel values to the PCX and ICO seeds, so every run writes the same corpus.
std::uint32_t Index(int x, int y) { return static_cast<std::uint32_t>(x * 7 + y * 3); }

void BmpSeeds(SeedFolder& out)
{
    // Twelve seeds: each bit count at 5 by 3, bottom-up and then top-down. Only counts up to 8 get
    // a palette, of 2, 16 or 256 colours.
    for (const std::uint16_t bits : {1, 4, 8, 16, 24, 32}) {
        BmpShape recipe;
        recipe.bitCount = bits;
        recipe.width = 5;
        recipe.height = 3;
        if (bits <= 8) {
            recipe.colours = DistinctColours(1 << bits);
        }
        out.Add(MakeBmp(recipe));
        recipe.height = -3; // top-down
        out.Add(MakeBmp(recipe));
    }
    BmpShape core;
    // The 12-byte header, whose width and height are 16-bit fields.
    core.headerSize = 12;
    core.bitCount = 8;
    core.width = 4;
    core.height = 2;
    core.colours = DistinctColours(256);
    out.Add(MakeBmp(core));
    BmpShape bitfields;
    bitfields.bitCount = 16;
    // Compression 3 with three explicit masks for the 16-bit pixels.
    bitfields.compression = 3;
    bitfields.width = 3;
    bitfields.height = 2;
    bitfields.masks = {0xF800, 0x07E0, 0x001F};
    out.Add(MakeBmp(bitfields));
    BmpShape bare;
    bare.fileHeader = false;
    bare.width = 2;
    bare.height = 2;
    out.Add(MakeBmp(bare));
    BmpShape cut;
    cut.width = 16;
    cut.height = 16;
    cut.truncateAt = 100;
    out.Add(MakeBmp(cut));
}

void PcxSeeds(SeedFolder& out)
{
    for (const PcxKind kind : {PcxKind::Mono, PcxKind::FourPlanes, PcxKind::Packed16, PcxKind::Indexed256,
                               PcxKind::TrueColour}) {
        const int width = 9;
        const int height = 4;
        std::vector<std::uint32_t> pixels;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const std::uint32_t index = Index(x, y);
                // For x 2 and y 1, Index gives 17. That becomes 1 for mono, 17 for 256 colours,
                // 0x112233 for true colour and 1 for the other kinds.
                pixels.push_back(kind == PcxKind::Mono         ? index & 1
                                 : kind == PcxKind::Indexed256 ? index & 0xFF
                                 : kind == PcxKind::TrueColour ? index * 0x010203
                                                               : index & 15);
            }
        }
        out.Add(pcx(kind, width, height, pixels));
    }
}

void JpegSeeds(SeedFolder& out)
{
    // Ten seeds: each colour kind as baseline, then progressive. The recipe is made afresh on each
    // pass, so progressive never carries over. Neither 17 nor 9 is a multiple of 8, so the edge
    // blocks are partial.
    for (const JpegKind kind : {JpegKind::Ycc, JpegKind::Rgb, JpegKind::Gray, JpegKind::Cmyk, JpegKind::Ycck}) {
        JpegShape recipe;
        recipe.kind = kind;
        recipe.width = 17;
        recipe.height = 9;
        recipe.quality = 50;
        out.Add(MakeJpeg(recipe));
        recipe.progressive = true;
        out.Add(MakeJpeg(recipe));
    }
    JpegShape sampled;
    sampled.lumaH = 2;
    sampled.lumaV = 1;
    sampled.width = 8;
    sampled.height = 8;
    out.Add(MakeJpeg(sampled));
}

void IcoSeeds(SeedFolder& out)
{
    IcoFileFixture several;
    for (const int bits : {1, 4, 8, 24, 32}) {
        IcoImageFixture image;
        // Sizes are 9, 12, 16, 32 and 32 for bits 1, 4, 8, 24 and 32. Palette images get indices
        // below their colour count.
        image.size = bits == 32 ? 32 : 8 + bits;
        image.bitCount = bits;
        image.pixel = [bits](int x, int y) { return bits <= 8 ? Index(x, y) % (1u << bits) : Index(x, y) * 0x01030507u; };
        image.transparent = [](int x, int y) { return (x + y) % 3 == 0; };
        if (bits <= 8) {
            image.colours = DistinctColours(1 << bits);
        }
        IcoFileFixture single;
        single.images = {image};
        out.Add(MakeIco(single));
        // Each image becomes an icon of its own and also joins one icon that holds all five.
        several.images.push_back(image);
    }
    out.Add(MakeIco(several));
    IcoImageFixture maskOnly;
    maskOnly.size = 8;
    maskOnly.bitCount = 1;
    maskOnly.colourCount = 1;
    // A 1-bit image with no colour image, only the mask, stored in a file of type 2.
    maskOnly.withColourImage = false;
    maskOnly.transparent = [](int x, int) { return x % 2 == 0; };
    IcoFileFixture cursor;
    cursor.type = 2;
    cursor.images = {maskOnly};
    out.Add(MakeIco(cursor));
    out.Add(SolidIco(16, 0xFFFFFFFF));
}

// PNGs built byte by byte, a broken one, and icons holding PNG images.
void PngSeeds(SeedFolder& png, SeedFolder& ico)
{
    std::vector<std::uint8_t> rgba;
    for (int i = 0; i < 5 * 3; ++i)
        rgba.insert(rgba.end(), {static_cast<std::uint8_t>(i * 17), 40, 200, static_cast<std::uint8_t>(i * 16)});
    const Bytes small = testsupport::MakePng(5, 3, rgba);
    png.Add(small);
    png.Add(testsupport::WithChunkAfterHeader(small, testsupport::PngChunk("tEXt", {'a', 0, 'b'})));
    // These icons go into the ico folder and are numbered after the eight IcoSeeds files.
    ico.Add(testsupport::IconOfOneImage(5, small));
    ico.Add(testsupport::IconOfOneImage(1, testsupport::MakePng(1, 1, {1, 2, 3, 4})));
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_seeds OUTDIR\n");
        return 2;
    }
    // Any exception from creating a folder or writing a file ends the run with status 1. Seeds
    // already written stay on disk.
    try {
        const fs::path root = argv[1];
        SeedFolder bmp(root, "bmp");
        SeedFolder pcxFolder(root, "pcx");
        SeedFolder jpeg(root, "jpeg");
        SeedFolder ico(root, "ico");
        SeedFolder png(root, "png");
        BmpSeeds(bmp);
        PcxSeeds(pcxFolder);
        JpegSeeds(jpeg);
        IcoSeeds(ico);
        PngSeeds(png, ico);
        SeedFolder svg(root, "svg");
        for (const Bytes& document : fuzzseeds::SvgSeeds()) {
            svg.Add(document);
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "make_seeds: %s\n", error.what());
        return 1;
    }
    return 0;
}
