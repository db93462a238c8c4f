// CopyImage: the kind, depth, size and pixels of the copy, for each kind of
// source and display depth, and stretched copies.

#include "tests/support/gdi_test_helpers.h"

#include <gtest/gtest.h>

namespace {

using namespace platform;
using namespace gdi_test;


class GdiCopyImage : public testing::TestWithParam<int> {};

// For each source kind and flag, CopyImage with size 0 x 0 must give a new bitmap. It keeps the 3
// x 2 size and the pixels, has the depth from the case table, and has pixels of its own.
TEST_P(GdiCopyImage, CopiesKeepSizeAndPixels)
{
    const int depth = GetParam();
    DisplayDepth display(depth);
    // Colours that 5-5-5 and 5-6-5 both hold exactly.
    const COLORREF a = RGB(0xFF, 0, 0), b = RGB(0x08, 0xF7, 0xE7), c = RGB(0, 0x10, 0xFF);
    const Grid colours = {{a, b, c}, {c, kWhite, kBlack}};
    const Grid bits = {{kWhite, kBlack, kWhite}, {kBlack, kBlack, kWhite}};
    const std::vector<COLORREF> palette = {kBlack, kWhite, a, b, c};

    Bitmap mono(MakeMonoBitmap(3, 2));
    WritePixels(mono, bits);
    Bitmap device(MakeDeviceBitmap(3, 2));
    WritePixels(device, colours);
    Section section8(kDib8, 3, -2, palette);
    WritePixels(section8, colours);
    Section section24(kDib24, 3, 2);
    WritePixels(section24, colours);
    Section section32(kDib32, 3, 2);
    WritePixels(section32, colours);

    // A device copy takes the display depth unless the source is monochrome, which stays at one
    // bit. A section copy keeps the depth of a section source, while a device source gets the
    // display depth. The pixels field refers to the grids above, which outlive the loop.
    const struct {
        const char* name;
        HBITMAP source;
        const Grid& pixels;
        int deviceBits;  // LR_DEFAULTCOLOR
        int sectionBits; // LR_CREATEDIBSECTION
    } cases[] = {
        {"monochrome", mono, bits, 1, 1},
        {"device bitmap", device, colours, depth, depth},
        {"8-bit section", section8, colours, depth, 8},
        {"24-bit section", section24, colours, depth, 24},
        {"32-bit section", section32, colours, depth, 32},
    };
    for (const auto& k : cases) {
        for (const unsigned flags : {LR_DEFAULTCOLOR, LR_CREATEDIBSECTION}) {
            const bool asSection = flags == LR_CREATEDIBSECTION;
            SCOPED_TRACE(testing::Message() << k.name << (asSection ? " as section" : " as device bitmap"));
            Bitmap copy(CopyImage(k.source, IMAGE_BITMAP, 0, 0, flags));
            ASSERT_TRUE(copy);
            EXPECT_NE(copy.get(), k.source);
            const BITMAP bm = ObjectOf(copy);
            EXPECT_EQ(bm.bmWidth, 3);
            EXPECT_EQ(bm.bmHeight, 2);
            EXPECT_EQ(bm.bmBitsPixel, asSection ? k.sectionBits : k.deviceBits);
            // Only a section copy is expected to expose its bits through bmBits.
            EXPECT_EQ(bm.bmBits != nullptr, asSection);
            EXPECT_EQ(ReadPixels(copy), k.pixels);

            // The copy has pixels of its own.
            {
                MemDC dc(copy);
                // Changing the copy and then reading the source back shows the two do not share
                // pixels.
                SetPixel(dc, 0, 0, kBlack);
            }
            EXPECT_EQ(ReadPixels(k.source), k.pixels);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(GdiDepths, GdiCopyImage, testing::Values(32, 24, 16));

// A nonzero size stretches with the same centre sampling as StretchBlt. For 5 -> 2, (i + 0.5) *
// 2.5 picks columns 1 and 3, and 4 -> 2 picks rows 1 and 3. That gives tags 6, 8, 16, 18 in a
// 5-wide source.
TEST(GdiCopyImage, SizeGivesAStretchedCopy)
{
    const struct {
        int fromW, fromH, toW, toH;
        std::vector<int> taken;
    } cases[] = {
        // Columns 0,0,1,2,2; rows 0,0,1,1.
        {3, 2, 5, 4, {0, 0, 1, 2, 2, 0, 0, 1, 2, 2, 3, 3, 4, 5, 5, 3, 3, 4, 5, 5}},
        // Columns 1,3; rows 1,3.
        {5, 4, 2, 2, {6, 8, 16, 18}},
    };
    for (const auto& c : cases) {
        Bitmap device(MakeDeviceBitmap(c.fromW, c.fromH));
        PaintTags(device);
        Section section(kDib24, c.fromW, c.fromH);
        PaintTags(section);
        // A device bitmap and a 24-bit section holding the same tags are each copied both as a
        // device bitmap and as a section.
        for (const HBITMAP source : {device.get(), section.get()}) {
            for (const unsigned flags : {LR_DEFAULTCOLOR, LR_CREATEDIBSECTION}) {
                SCOPED_TRACE(testing::Message() << c.fromW << "x" << c.fromH << " -> " << c.toW << "x" << c.toH
                                                << (source == device.get() ? " device" : " section") << " flags "
                                                << flags);
                Bitmap copy(CopyImage(source, IMAGE_BITMAP, c.toW, c.toH, flags));
                ASSERT_TRUE(copy);
                EXPECT_EQ(ObjectOf(copy).bmWidth, c.toW);
                EXPECT_EQ(ObjectOf(copy).bmHeight, c.toH);
                // The copy is a new bitmap, so no marker colour is expected; CLR_INVALID is passed
                // in its place.
                EXPECT_EQ(Tags(ReadPixels(copy), CLR_INVALID), c.taken);
            }
        }
    }
}

} // namespace
