// The capture element on its own: what it copies for the preview, for the
// whole screen, and for a handle that names no window.

#include "tests/app/gui_harness.h"
#include "tests/elements/harness/scheme_harness.h"

#include "elements/image.h"
#include "elements/screen_short.h"
#include "platform/qt/window_handles.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace {

using schemetest::SchemeHarness;

TEST(Capture, CopiesThePreviewAtItsSizeAndTheScreenForHandleZero)
{
    QWidget parent;
    SchemeHarness h;
    auto& preview = h.Add<elements::THIImage>();
    preview.Width = 24;
    preview.Height = 16;
    preview.Color = 0x00FF00;
    preview.Init(&parent);
    auto& capture = h.Add<elements::THIScreenShort>();
    auto& seen = h.Probe("seen");
    h.Connect(capture, "onCapture", seen, "doIn");
    h.Start();

    struct Case {
        std::int32_t window;
        int width, height;
    };
    const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
    elements::TData handle;
    preview.OfferWindowHandle(handle);
    for (const Case& c : {Case{handle.IntValue, 24, 16}, Case{0, screen.width(), screen.height()}, Case{9999, 0, 0}}) {
        seen.Received.clear();
        h.Send(capture, "doCapture", elements::TData::Int(c.window));
        ASSERT_EQ(seen.Received.size(), 1u) << c.window;
        ASSERT_TRUE(seen.Received[0].Bitmap.has_value());
        EXPECT_EQ(seen.Received[0].Bitmap->Width, c.width) << c.window;
        EXPECT_EQ(seen.Received[0].Bitmap->Height, c.height) << c.window;
    }
    // The preview's capture is what it painted: its background, no border.
    h.Send(capture, "doCapture", elements::TData::Int(handle.IntValue));
    const auto& pixels = seen.Received.back().Bitmap->Pixels;
    ASSERT_EQ(pixels.size(), 24u * 16u);
    for (platform::COLORREF pixel : pixels)
        ASSERT_EQ(pixel, 0x00FF00u);
}

// A window too large for any bitmap (its pixels would take more than the raster
// layer can hold): the capture cannot be made, and an empty one is sent.
TEST(Capture, SendsAnEmptyCaptureWhenItsBitmapCannotBeMade)
{
    QWidget parent;
    auto* huge = new QWidget(&parent);
    huge->resize(30000, 30000); // 3.6 GB at 32 bits per pixel
    ASSERT_EQ(huge->size(), QSize(30000, 30000));
    SchemeHarness h;
    auto& capture = h.Add<elements::THIScreenShort>();
    auto& seen = h.Probe("seen");
    h.Connect(capture, "onCapture", seen, "doIn");
    h.Start();

    h.Send(capture, "doCapture", elements::TData::Int(platform::HandleOf(huge)));
    ASSERT_EQ(seen.Received.size(), 1u);
    ASSERT_TRUE(seen.Received[0].Bitmap.has_value());
    EXPECT_EQ(seen.Received[0].Bitmap->Width, 0);
    EXPECT_EQ(seen.Received[0].Bitmap->Height, 0);
}

} // namespace
