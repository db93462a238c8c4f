#pragma once
// THIBitmap, a bitmap holder: keeps its own copy of the last bitmap it was
// given and offers it to whoever asks.

#include "elements/element.h"

#include <memory>

namespace picture {
class TRasterBitmap;
}

namespace elements {

// Points: input doLoad; offered value Bitmap.
class THIBitmap final : public TElement {
public:
    THIBitmap();
    ~THIBitmap() override;

    // Makes the kept bitmap when it does not exist yet; a vkBitmap value is
    // then copied into it with Assign, so an empty bitmap (or none) in a
    // vkBitmap value empties it. Values of other kinds are ignored.
    void DoLoad(TData& value);
    // Answers with the kept bitmap as vkBitmap, made first when needed. The
    // answer refers to the kept bitmap itself: it stays valid until the next
    // doLoad, and an asker that needs the pixels later copies them.
    void OfferBitmap(TData& value);

    const char* ClassName() const override { return "THIBitmap"; }
    std::vector<TPoint> Points() override;

    // The kept bitmap, null until the first doLoad or question.
    const picture::TRasterBitmap* Kept() const { return kept_.get(); }

private:
    picture::TRasterBitmap& EnsureKept();

    std::unique_ptr<picture::TRasterBitmap> kept_;
};

} // namespace elements
