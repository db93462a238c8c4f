// The bitmap holder: what it keeps of the bitmaps it is given, and what it
// offers to a sender that reads it, as the save action reads the last capture.

#include "elements/bitmap_store.h"
#include "elements/data_elements.h"
#include "picture/raster_bitmap.h"
#include "platform/gdi_types.h"
#include "tests/elements/harness/scheme_harness.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>

namespace {

using ::testing::ElementsAre;
using elements::TData;
using picture::TRasterBitmap;
using platform::COLORREF;
using platform::RGB;
using schemetest::SchemeHarness;

constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kGreen = RGB(0, 200, 0);

// A one-row device bitmap (the kind a capture sends) of the given colours.
std::unique_ptr<TRasterBitmap> Row(std::initializer_list<COLORREF> colours)
{
    auto bitmap = TRasterBitmap::CreateDeviceBitmap(static_cast<int>(colours.size()), 1);
    int x = 0;
    for (const COLORREF c : colours)
        bitmap->WritePixel(x++, 0, c);
    return bitmap;
}

// A holder read by a sender, as in the save action: send() makes the sender
// ask the holder's Bitmap and pass the answer to the probe "sent".
struct StoreScheme {
    StoreScheme()
        : store(h.Add<elements::THIBitmap>()), sender(h.Add<elements::THIDoData>()), sent(h.Probe("sent"))
    {
        h.Connect(sender, "Source", store, "Bitmap");
        h.Connect(sender, "onSent", sent, "doIn");
        h.Start();
    }

    void Load(TData value) { h.Send(store, "doLoad", std::move(value)); }
    void Load(TRasterBitmap& bitmap) { Load(TData::Bitmap(&bitmap)); }
    void SendKept() { h.Send(sender, "doSend"); }

    SchemeHarness h;
    elements::THIBitmap& store;
    elements::THIDoData& sender;
    schemetest::TProbe& sent;
};

TEST(BitmapStore, OffersAnEmptyBitmapBeforeAnythingArrives)
{
    StoreScheme s;
    s.SendKept();
    EXPECT_THAT(s.h.Log(), ElementsAre("sent: bitmap empty"));
}

TEST(BitmapStore, KeepsACopyThatOutlivesTheSendersBitmap)
{
    StoreScheme s;
    {
        auto capture = Row({kRed, kBlue});
        s.Load(*capture);
        capture->WritePixel(0, 0, kGreen);
    }
    s.SendKept();

    EXPECT_THAT(s.h.Log(), ElementsAre("sent: bitmap 2x1"));
    EXPECT_THAT(s.sent.Received.at(0).Bitmap->Pixels, ElementsAre(kRed, kBlue));
}

TEST(BitmapStore, EachBitmapReplacesTheLast)
{
    StoreScheme s;
    auto first = Row({kRed, kBlue});
    auto second = Row({kGreen, kGreen, kRed});
    s.Load(*first);
    s.Load(*second);
    s.SendKept();

    EXPECT_THAT(s.h.Log(), ElementsAre("sent: bitmap 3x1"));
    EXPECT_THAT(s.sent.Received.at(0).Bitmap->Pixels, ElementsAre(kGreen, kGreen, kRed));
}

TEST(BitmapStore, ValuesWithoutABitmapChangeNothing)
{
    StoreScheme s;
    auto capture = Row({kRed, kBlue});
    s.Load(*capture);
    for (const TData& value : {TData(), TData::Int(11), TData::Text("picture.bmp"), TData::Real(2.5)}) {
        s.Load(value);
    }
    s.SendKept();

    EXPECT_THAT(s.h.Log(), ElementsAre("sent: bitmap 2x1"));
    EXPECT_THAT(s.sent.Received.at(0).Bitmap->Pixels, ElementsAre(kRed, kBlue));
}

TEST(BitmapStore, AnEmptyBitmapEmptiesTheKeptOne)
{
    StoreScheme s;
    auto capture = Row({kRed, kBlue});
    s.Load(*capture);
    auto empty = TRasterBitmap::CreateDeviceBitmap(0, 0);
    s.Load(*empty);
    s.SendKept();

    EXPECT_THAT(s.h.Log(), ElementsAre("sent: bitmap empty"));
}

TEST(BitmapStore, OffersTheKeptBitmapItselfNotACopy)
{
    SchemeHarness h;
    auto& store = h.Add<elements::THIBitmap>();
    h.Start();
    auto capture = Row({kRed});
    h.Send(store, "doLoad", TData::Bitmap(capture.get()));

    const TData first = h.Ask(store, "Bitmap");
    const TData second = h.Ask(store, "Bitmap");

    ASSERT_EQ(first.Kind(), elements::vkBitmap);
    EXPECT_EQ(first.ObjectRef, store.Kept());
    EXPECT_EQ(second.ObjectRef, first.ObjectRef);
    EXPECT_NE(first.ObjectRef, capture.get());
}

} // namespace
