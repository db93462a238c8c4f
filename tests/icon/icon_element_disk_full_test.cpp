// THIIcon's doSave on a disk that fills up part-way through the icon
// (RLIMIT_FSIZE with SIGXFSZ ignored): the element stays silent, as every
// save of a scheme does, and the file keeps its old bytes.

#include "elements/icon.h"
#include "picture/raster_bitmap.h"
#include "tests/elements/harness/scheme_harness.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace {

using elements::TData;
using elements::THIIcon;

TEST(IconElementOnAFullDisk, DoSaveStaysSilentAndKeepsTheOldFile)
{
    schemetest::SchemeHarness h;
    THIIcon& icon = h.Add<THIIcon>();
    h.Start();
    // A 40-pixel icon takes 22 + 40 + 4 * 40 * 40 + 8 * 40 = 6782 bytes; the disk has room for 1000.
    auto picture = picture::TRasterBitmap::CreateDeviceBitmap(40, 40);
    picture->WritePixel(3, 4, 0x0000FF);
    h.Send(icon, "doBitmapToIcon", TData::Bitmap(picture.get()));
    ASSERT_EQ(icon.Icon->Size(), 40);

    const qvtest::TempFolder folder("qv-icon-save-");
    const std::string target = folder / "kept.ico";
    std::ofstream(target, std::ios::binary) << "the old icon";
    const auto before = folder.Snapshot();

    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    {
        const qvtest::FileSizeLimit limit(1000);
        EXPECT_NO_THROW(h.Send(icon, "doSave", TData::Text(target)));
    }
    const std::string out = testing::internal::GetCapturedStdout();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(out, "");
    EXPECT_EQ(err, "");
    EXPECT_EQ(folder.Snapshot(), before) << "old bytes kept, no temporary file left";

    // With room on the disk the same save goes through: the limit was what stopped it.
    h.Send(icon, "doSave", TData::Text(target));
    EXPECT_EQ(folder.Snapshot().at("kept.ico").size(), 6782u);
}

} // namespace
