#pragma once
// THIIcon: makes an icon from an incoming bitmap, with one colour transparent,
// and saves it to a file.

#include "elements/element.h"
#include "icon/icon_object.h"
#include "picture/white_key.h"
#include "platform/gdi_types.h"

#include <memory>

namespace elements {

// Points: inputs doBitmapToIcon, doSave; data link FileName. No outputs.
class THIIcon final : public TElement {
public:
    // Icon starts out holding a copy of its own of the program's icon resource "VORO".
    THIIcon();

    // A vkBitmap value replaces the held icon by one made from the bitmap
    // (icon::MakeIconFromBitmap with TransparentColor); the previous icon is
    // destroyed. An empty bitmap, or a vkBitmap value that holds none, leaves the
    // icon object empty. Any other value changes nothing. The bitmap stays the sender's.
    void DoBitmapToIcon(TData& value);
    // Saves the held icon to the file named by ReadText through the FileName
    // link (empty default). Nothing without an icon object; nothing is reported.
    void DoSave(TData& value);

    const char* ClassName() const override { return "THIIcon"; }
    std::vector<TPoint> Points() override;

    platform::COLORREF TransparentColor = picture::kWhiteKey;
    // The held icon; made on first need when none.
    std::unique_ptr<icon::TIconObject> Icon;
    TEventLink FileNameLink;
};

} // namespace elements
