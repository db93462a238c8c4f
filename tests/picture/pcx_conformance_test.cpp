// Conformance of PCX reading over the public collection of PCX files from
// other programs. Each file is classified from its own header bytes (loads or
// fails, size and format), read with TPcxReader, and its pixels are compared
// through ReadPixel with independent decoders: netpbm's pcxtoppm and
// Python's PIL, each only where it reads the format the way this reader does.

#include "picture/pcx_reader.h"
#include "picture/raster_bitmap.h"
#include "platform/gdi_types.h"
#include "platform/stream.h"
#include "tests/support/file_contents.h"
#include "tests/support/pil_reference.h"
#include "tests/support/public_testdata.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <sys/wait.h>

namespace {

namespace fs = std::filesystem;
using picture::TPcxReader;
using picture::TRasterBitmap;
using picture::TRasterFormat;
using platform::COLORREF;
using Bytes = std::vector<std::uint8_t>;

const fs::path kPcxRoot = qvtest::PublicFolder("pcx");

enum class Kind { Mono, FourPlanes, Packed16, Indexed256, TrueColour };

// What reading a file must give, from the file's header bytes alone.
struct Expectation {
    bool loads = false;
    std::string why; // the rule that refuses the file
    Kind kind = Kind::Mono;
    TRasterFormat format = picture::rfOther;
    int width = 0;
    int height = 0;
    int bytesPerLine = 0;
    // 256 colours only: which colour table the end of the file gives.
    enum class EndTable { None, Marker12, Marker10 } endTable = EndTable::None;
    // Monochrome only: the two colours that values 0 and 1 show.
    COLORREF mono[2] = {0, 0};
};

Expectation Classify(const Bytes& file)
{
    Expectation e;
    auto fails = [&](std::string why) {
        e.why = std::move(why);
        return e;
    };
    if (file.size() < 128)
        return fails("shorter than the 128-byte header");
    auto u16 = [&](std::size_t at) { return file[at] | file[at + 1] << 8; };
    if (file[0] != 10)
        return fails("manufacturer " + std::to_string(file[0]));
    const int bits = file[3];
    const int planes = file[65];
    struct KindRow {
        int bits, planes;
        Kind kind;
        TRasterFormat format;
    };
    const KindRow kinds[] = {{1, 1, Kind::Mono, picture::rf1Bit},
                             {1, 4, Kind::FourPlanes, picture::rf4Bit},
                             {4, 1, Kind::Packed16, picture::rf4Bit},
                             {8, 1, Kind::Indexed256, picture::rf8Bit},
                             {8, 3, Kind::TrueColour, picture::rf24Bit}};
    const KindRow* row = std::find_if(std::begin(kinds), std::end(kinds),
                                      [&](const KindRow& k) { return k.bits == bits && k.planes == planes; });
    if (row == std::end(kinds))
        return fails(std::to_string(bits) + " bits in " + std::to_string(planes) + " planes");
    e.kind = row->kind;
    e.format = row->format;
    e.width = u16(8) - u16(4) + 1;
    e.height = u16(10) - u16(6) + 1;
    e.bytesPerLine = u16(66);
    if (e.height <= 0 || e.bytesPerLine == 0)
        return fails("no decoded data");
    if (e.width <= 0)
        return fails("width " + std::to_string(e.width));
    const std::int64_t bitCount = e.format == picture::rf1Bit ? 1 : e.format == picture::rf4Bit ? 4
                                  : e.format == picture::rf8Bit ? 8 : 24;
    if ((e.width * bitCount + 31) / 32 * 4 * e.height > 0x7FFFFFFF)
        return fails("larger than a bitmap can be");
    e.loads = true;

    const std::uint8_t* triple = &file[16];
    const bool sameColours = std::equal(triple, triple + 3, triple + 3);
    e.mono[0] = sameColours ? platform::RGB(0, 0, 0) : platform::RGB(triple[0], triple[1], triple[2]);
    e.mono[1] = sameColours ? platform::RGB(255, 255, 255) : platform::RGB(triple[3], triple[4], triple[5]);
    if (file.size() > 768 && (file[1] == 2 || file[1] == 5)) {
        const std::uint8_t marker = file[file.size() - 769];
        e.endTable = marker == 12 ? Expectation::EndTable::Marker12
                     : marker == 10 ? Expectation::EndTable::Marker10
                                    : Expectation::EndTable::None;
    }
    return e;
}

std::string FormatName(TRasterFormat format)
{
    switch (format) {
    case picture::rf1Bit: return "rf1Bit";
    case picture::rf4Bit: return "rf4Bit";
    case picture::rf8Bit: return "rf8Bit";
    case picture::rf24Bit: return "rf24Bit";
    default: return "format " + std::to_string(int{format});
    }
}

std::string ColorText(COLORREF color)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%06X", color);
    return text;
}

// A decoded picture: 0x00BBGGRR per pixel, rows top first.
struct Reference {
    std::string name;
    int width = 0;
    int height = 0;
    std::vector<COLORREF> pixels;
};

// netpbm's pcxtoppm on the file's bytes, written to a temporary file with the
// encoding byte set to 1: pcxtoppm refuses other encodings, and this reader
// run-length decodes every file whatever that byte says. An empty optional
// with `why` set when pcxtoppm is missing or refuses.
std::optional<Reference> DecodeWithPcxToPpm(const Bytes& file, std::string& why)
{
    Bytes patched = file;
    patched[2] = 1;
    const qvtest::TempFolder temp("qv-pcx-conformance-");
    const std::string command = "pcxtoppm '" + temp.WriteFile("patched.pcx", patched) + "' 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    Bytes output;
    if (pipe) {
        char buffer[65536];
        std::size_t got;
        while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
            output.insert(output.end(), buffer, buffer + got);
    }
    const int status = pipe ? pclose(pipe) : -1;
    const int code = (status != -1 && WIFEXITED(status)) ? WEXITSTATUS(status) : -1;
    if (code == 127) {
        why = "pcxtoppm is not installed (netpbm)";
        return std::nullopt;
    }
    // "P6 width height maxval" and one whitespace byte, then the pixels.
    std::size_t at = 0;
    auto token = [&]() {
        while (at < output.size() && std::isspace(output[at]))
            ++at;
        std::string text;
        while (at < output.size() && !std::isspace(output[at]))
            text += static_cast<char>(output[at++]);
        return text;
    };
    Reference reference{"pcxtoppm", 0, 0, {}};
    if (code != 0 || token() != "P6") {
        why = "pcxtoppm refuses the file";
        return std::nullopt;
    }
    reference.width = std::stoi(token());
    reference.height = std::stoi(token());
    const int maxval = std::stoi(token());
    ++at;
    const std::size_t count = static_cast<std::size_t>(reference.width) * reference.height;
    if (maxval != 255 || output.size() - at != count * 3) {
        why = "pcxtoppm's output is not 8-bit P6 of its size";
        return std::nullopt;
    }
    for (std::size_t i = 0; i < count; ++i, at += 3)
        reference.pixels.push_back(platform::RGB(output[at], output[at + 1], output[at + 2]));
    return reference;
}

std::optional<Reference> FromPil(const qvtest::PilPicture& pil, std::string name)
{
    Reference reference{std::move(name), pil.width, pil.height, {}};
    for (int y = 0; y < pil.height; ++y)
        for (int x = 0; x < pil.width; ++x)
            reference.pixels.push_back(pil.ColorAt(x, y));
    return reference;
}

// PIL where it reads the file as this reader does. PIL differs on these:
// - monochrome pictures: PIL shows 0 black and 1 white whatever the header's
//   colours; its bits are compared here through the header's two colours
//   (1plane1bppCompressed.pcx and 1plane1bppUncompressed.pcx have white and
//   black, the other way round).
// - 4 bits in one plane: PIL does not read them (1plane4bppCompressed.pcx).
// - 1 bit in 4 planes: PIL takes each plane's line as (width + 7) / 8 bytes,
//   whatever the header's bytes per line; where these differ it reads the
//   wrong planes (p_4_planes.pcx: width 1 with 2 bytes per line, where PIL
//   shows the colour of planes 0 and 2 for a pixel set in planes 0 and 1).
// - 256 colours: PIL takes the table at the end only from version 5 with
//   marker 12, and shows grey levels otherwise, where this reader shows black.
// - runs that cross the end of a line: PIL refuses the file
//   (3plane8bppUncompressed.pcx, whose raw bytes of 0xC0 and more are runs here).
std::optional<Reference> DecodeWithPil(const fs::path& path, const Bytes& file, const Expectation& e, std::string& why)
{
    if (e.kind == Kind::Packed16) {
        why = "PIL does not read 4 bits in one plane";
        return std::nullopt;
    }
    if (e.kind == Kind::FourPlanes && e.bytesPerLine != (e.width + 7) / 8) {
        why = "PIL reads 4-plane lines of another length";
        return std::nullopt;
    }
    if (e.kind == Kind::Indexed256 && (e.endTable != Expectation::EndTable::Marker12 || file[1] != 5)) {
        why = "PIL shows grey without a version-5 table of marker 12";
        return std::nullopt;
    }
    const qvtest::PilPicture pil = qvtest::DecodeWithPil(path);
    if (pil.status != qvtest::PilPicture::Status::Decoded) {
        why = "PIL: " + pil.message;
        return std::nullopt;
    }
    if (e.kind != Kind::Mono)
        return FromPil(pil, "PIL");
    std::optional<Reference> reference = FromPil(pil, "PIL's bits in the header's colours");
    for (COLORREF& pixel : reference->pixels)
        pixel = e.mono[pixel == platform::RGB(255, 255, 255) ? 1 : 0];
    return reference;
}

// Compares the bitmap with a reference; returns the number of differing pixels.
int Compare(TRasterBitmap& bitmap, const Reference& reference)
{
    EXPECT_EQ(reference.width, bitmap.Width()) << reference.name << "'s width";
    EXPECT_EQ(reference.height, bitmap.Height()) << reference.name << "'s height";
    if (reference.width != bitmap.Width() || reference.height != bitmap.Height())
        return -1;
    int wrong = 0;
    std::ostringstream first;
    for (int y = 0; y < bitmap.Height(); ++y) {
        for (int x = 0; x < bitmap.Width(); ++x) {
            const COLORREF got = bitmap.ReadPixel(x, y);
            const COLORREF want = reference.pixels[static_cast<std::size_t>(y) * reference.width + x];
            if (got != want && wrong++ < 5)
                first << " (" << x << "," << y << ") " << ColorText(got) << " not " << ColorText(want) << ";";
        }
    }
    EXPECT_EQ(wrong, 0) << "pixels differ from " << reference.name << ":" << first.str();
    return wrong;
}

class PcxConformance : public ::testing::TestWithParam<std::string> {};

TEST_P(PcxConformance, ReadsAsItsHeaderSays)
{
    if (GetParam().empty())
        GTEST_SKIP() << qvtest::NoPublicFiles("PCX", kPcxRoot, "PCX");
    const fs::path path = kPcxRoot / GetParam();
    const Bytes file = qvtest::ReadFileBytes(path);
    ASSERT_FALSE(file.empty()) << "cannot read " << path;
    const Expectation expected = Classify(file);

    TPcxReader reader;
    const bool result = reader.LoadFromFile(path.string());
    TRasterBitmap* bitmap = reader.Bitmap();
    std::string outcome = bitmap ? "loads " + std::to_string(bitmap->Width()) + "x" +
                                       std::to_string(bitmap->Height()) + " " + FormatName(bitmap->GetPixelFormat())
                                 : "fails: " + reader.Diagnostic();

    // The same bytes from a stream that holds something before them: a
    // failure puts the stream back where the header began.
    {
        Bytes lead(3, 0xEE);
        lead.insert(lead.end(), file.begin(), file.end());
        platform::TMemoryStream stream(std::move(lead));
        stream.SetPosition(3);
        TPcxReader again;
        EXPECT_EQ(again.LoadFromStream(stream), result);
        if (!result) {
            EXPECT_EQ(stream.Position(), 3);
        }
    }

    if (!expected.loads) {
        qvtest::PrintOutcome(GetParam(), outcome);
        EXPECT_FALSE(result) << "must fail: " << expected.why;
        EXPECT_EQ(bitmap, nullptr);
        return;
    }
    ASSERT_TRUE(result) << "must load, failed with: " << reader.Diagnostic();
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(bitmap->Width(), expected.width);
    EXPECT_EQ(bitmap->Height(), expected.height);
    EXPECT_EQ(FormatName(bitmap->GetPixelFormat()), FormatName(expected.format));

    std::vector<std::string> agreed;
    std::vector<std::string> notUsed;
    if (expected.kind == Kind::Indexed256 && expected.endTable == Expectation::EndTable::None) {
        // No colour table: every pixel is black, whatever the data. Both
        // decoders differ here (01r_00.pcx: PIL shows grey levels, or refuses
        // the short data; pcxtoppm refuses without the marker).
        Reference black{"the empty colour table (all black)", expected.width, expected.height,
                        std::vector<COLORREF>(static_cast<std::size_t>(expected.width) * expected.height, 0)};
        if (Compare(*bitmap, black) == 0)
            agreed.push_back(black.name);
    } else if (expected.kind == Kind::Indexed256 && expected.endTable == Expectation::EndTable::Marker10) {
        // Neither decoder reads a table of 6-bit values; none of the public files has one.
        notUsed.push_back("no decoder reads a table with marker 10");
    } else {
        std::string why;
        if (const auto reference = DecodeWithPcxToPpm(file, why)) {
            if (Compare(*bitmap, *reference) == 0)
                agreed.push_back(reference->name);
        } else {
            notUsed.push_back(why);
        }
        if (const auto reference = DecodeWithPil(path, file, expected, why)) {
            if (Compare(*bitmap, *reference) == 0)
                agreed.push_back(reference->name);
        } else {
            notUsed.push_back(why);
        }
    }

    std::ostringstream line;
    line << outcome << "; pixels ";
    if (agreed.empty()) {
        line << "not compared";
    } else {
        line << "agree with ";
        for (std::size_t i = 0; i < agreed.size(); ++i)
            line << (i ? ", " : "") << agreed[i];
    }
    for (const std::string& why : notUsed)
        line << " [" << why << "]";
    outcome = line.str();
    qvtest::PrintOutcome(GetParam(), outcome);
    if (agreed.empty() && !HasFailure())
        GTEST_SKIP() << "no independent decoder to compare the pixels with";
}

INSTANTIATE_TEST_SUITE_P(PublicFiles, PcxConformance, ::testing::ValuesIn(qvtest::PublicFiles(kPcxRoot, {".pcx"})),
                         qvtest::FileParamName);

} // namespace
