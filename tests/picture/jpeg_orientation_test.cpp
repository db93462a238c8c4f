// The JPEG reader turns a picture upright by its EXIF orientation while it
// decodes, checked against Pillow's decode of the same file turned by
// ImageOps.exif_transpose.

#include "picture/jpeg_reader.h"
#include "picture/raster_bitmap.h"
#include "platform/stream.h"
#include "tests/support/jpeg_fixtures.h"
#include "tests/support/pil_reference.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>

namespace {

using picture::TJpegReader;
using picture::TRasterBitmap;
using testsupport::Bytes;
using testsupport::JpegKind;
using testsupport::JpegShape;

// Pillow's view of `file`: decoded, turned upright, as RGB.
qvtest::PilImage UprightWithPil(const std::string& file, bool truncated = false)
{
    std::vector<std::string> arguments{file};
    if (truncated)
        arguments.push_back("truncated");
    return qvtest::RunPilScript("pil_upright_reference.py", arguments, 3);
}

#define SKIP_WITHOUT_PIL(pil)                                                                                        \
    if ((pil).status == qvtest::PilImage::Status::Unavailable)                                                       \
        GTEST_SKIP() << "needs /usr/bin/python3 with PIL (python3-pil): " << (pil).message;                          \
    ASSERT_EQ((pil).status, qvtest::PilImage::Status::Decoded) << (pil).message

// Every pixel of `bitmap` within `tolerance` of Pillow's in each channel, over
// the columns [left, right) and rows [top, bottom) (the whole picture when not given).
struct Area {
    int left = 0, top = 0, right = -1, bottom = -1;
};

void ExpectNearPil(TRasterBitmap& bitmap, const qvtest::PilImage& pil, int tolerance, Area area = {})
{
    ASSERT_EQ(bitmap.Width(), pil.width);
    ASSERT_EQ(bitmap.Height(), pil.height);
    const int right = area.right < 0 ? pil.width : area.right;
    const int bottom = area.bottom < 0 ? pil.height : area.bottom;
    int wrong = 0;
    std::ostringstream first;
    for (int y = area.top; y < bottom; ++y) {
        for (int x = area.left; x < right; ++x) {
            const std::uint32_t got = bitmap.ReadPixel(x, y);
            const std::uint32_t want = pil.ColorAt(x, y);
            for (int shift = 0; shift < 24; shift += 8) {
                const int difference =
                    std::abs(static_cast<int>((got >> shift) & 0xFF) - static_cast<int>((want >> shift) & 0xFF));
                if (difference > tolerance) {
                    if (wrong++ < 5)
                        first << " (" << x << "," << y << ") " << std::hex << got << "≠" << want << std::dec << ";";
                    break;
                }
            }
        }
    }
    EXPECT_EQ(wrong, 0) << "pixels further than " << tolerance << " from Pillow's:" << first.str();
}

// Colour decodes with the same libjpeg-turbo as Pillow's, so within 1; the
// reader's grays are 236 dithered levels against Pillow's 256 plain ones.
constexpr int kColourTolerance = 1;
constexpr int kGrayTolerance = 3;

TEST(JpegOrientation, EveryOrientationDecodesUprightAsPillowTurnsIt)
{
    qvtest::TempFolder temp;
    // Sides that fill no whole block, so a turn that loses the edge shows.
    JpegShape colour;
    colour.width = 37;
    colour.height = 22;
    JpegShape gray = colour;
    gray.kind = JpegKind::Gray;
    JpegShape cmyk = colour;
    cmyk.kind = JpegKind::Cmyk;
    const struct {
        const char* name;
        JpegShape shape;
        int tolerance;
    } pictures[] = {
        {"colour", colour, kColourTolerance},
        {"gray", gray, kGrayTolerance},
        {"cmyk", cmyk, kColourTolerance},
    };
    for (const auto& p : pictures) {
        const Bytes stored = testsupport::MakeJpeg(p.shape);
        for (int orientation = 1; orientation <= 8; ++orientation) {
            for (const bool motorola : {false, true}) {
                SCOPED_TRACE(std::string(p.name) + " in orientation " + std::to_string(orientation) +
                             (motorola ? ", big-endian" : ", little-endian"));
                const Bytes turned = testsupport::WithExifOrientation(stored, orientation, motorola);
                const std::string file = temp.WriteFile("turned.jpg", turned);
                const qvtest::PilImage pil = UprightWithPil(file);
                SKIP_WITHOUT_PIL(pil);

                TJpegReader reader;
                ASSERT_TRUE(reader.LoadFromFile(file)) << reader.Diagnostic();
                // Known upright before a row is decoded: the window lays out its preview by it.
                const bool swaps = orientation >= 5;
                EXPECT_EQ(reader.Width(), static_cast<std::uint32_t>(swaps ? p.shape.height : p.shape.width));
                EXPECT_EQ(reader.Height(), static_cast<std::uint32_t>(swaps ? p.shape.width : p.shape.height));
                TRasterBitmap* bitmap = reader.DecodeBitmap();
                ASSERT_NE(bitmap, nullptr) << reader.Diagnostic();
                EXPECT_EQ(reader.Diagnostic(), "");
                ExpectNearPil(*bitmap, pil, p.tolerance);
            }
        }
    }
}

// Orientation values outside 1 to 8 mean nothing: the rows as stored.
TEST(JpegOrientation, UnknownValuesLeaveThePictureAsStored)
{
    const Bytes stored = testsupport::MakeJpeg({30, 20});
    for (const int value : {0, 9, 0x106}) {
        SCOPED_TRACE(value);
        TJpegReader plain;
        platform::TMemoryStream plainStream(stored);
        plain.LoadFromStream(plainStream);
        TJpegReader tagged;
        const Bytes taggedBytes = testsupport::WithExifOrientation(stored, value);
        platform::TMemoryStream taggedStream(taggedBytes);
        tagged.LoadFromStream(taggedStream);
        TRasterBitmap* a = plain.DecodeBitmap();
        TRasterBitmap* b = tagged.DecodeBitmap();
        ASSERT_TRUE(a && b);
        ASSERT_EQ(b->Width(), 30);
        ASSERT_EQ(b->Height(), 20);
        for (int y = 0; y < 20; ++y)
            ASSERT_EQ(0, std::memcmp(a->ScanLine(y), b->ScanLine(y), static_cast<std::size_t>(a->ScanLineSize())))
                << "row " << y;
    }
}

// A file cut short keeps the stored rows it had, each in its upright place:
// the upright side where the stored top lies matches Pillow's whole picture.
TEST(JpegOrientation, ACutShortTurnedPictureKeepsItsRowsInTheirPlaces)
{
    qvtest::TempFolder temp;
    const JpegShape shape{48, 64, JpegKind::Ycc};
    const Bytes stored = testsupport::MakeJpeg(shape);
    // Where the stored rows 0 to 15 lie upright (the EXIF meaning of each value).
    enum class Side { Top, Bottom, Left, Right };
    const Side storedTop[] = {Side::Top, Side::Top, Side::Bottom, Side::Bottom,
                              Side::Left, Side::Right, Side::Right, Side::Left};
    for (int orientation = 1; orientation <= 8; ++orientation) {
        SCOPED_TRACE("orientation " + std::to_string(orientation));
        const Bytes whole = testsupport::WithExifOrientation(stored, orientation);
        const std::size_t scan = testsupport::FindMarker(whole, 0xDA);
        const Bytes cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(scan + (whole.size() - scan) / 2));
        const qvtest::PilImage pil = UprightWithPil(temp.WriteFile("whole.jpg", whole));
        SKIP_WITHOUT_PIL(pil);

        TJpegReader reader;
        platform::TMemoryStream stream(cut);
        reader.LoadFromStream(stream);
        TRasterBitmap* bitmap = reader.DecodeBitmap();
        ASSERT_NE(bitmap, nullptr) << reader.Diagnostic();
        EXPECT_NE(reader.CutShort(), "");
        const int w = bitmap->Width(), h = bitmap->Height();
        constexpr int kKept = 16;
        Area area;
        switch (storedTop[orientation - 1]) {
        case Side::Top: area = {0, 0, w, kKept}; break;
        case Side::Bottom: area = {0, h - kKept, w, h}; break;
        case Side::Left: area = {0, 0, kKept, h}; break;
        case Side::Right: area = {w - kKept, 0, w, h}; break;
        }
        ExpectNearPil(*bitmap, pil, kColourTolerance, area);
        // Pillow, told to decode the cut file as far as it goes, gets the same throughout.
        const qvtest::PilImage truncated = UprightWithPil(temp.WriteFile("cut.jpg", cut), true);
        if (truncated.status == qvtest::PilImage::Status::Decoded)
            ExpectNearPil(*bitmap, truncated, kColourTolerance);
    }
}

} // namespace
