// Fuzz target: an icon's round trip through the converter's icon core. The
// ICO reader reads the input, the icon is drawn into a bitmap, the icon maker
// makes a new icon of that bitmap (white transparent), the ICO writer writes
// it to a memory stream, and the ICO reader must read that back as an icon
// of the same size. Images are at most 255 pixels wide: nothing is skipped.

#include "fuzz/fuzz_input.h"
#include "icon/ico_writer.h"
#include "icon/icon_maker.h"
#include "icon/icon_object.h"
#include "picture/ico_reader.h"
#include "picture/raster_bitmap.h"
#include "picture/white_key.h"
#include "platform/gdi.h"

#include <cstdint>
#include <cstdlib>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    platform::TMemoryStream input = fuzz::StreamOf(data, size);
    const picture::IcoReadResult read = picture::ReadIcon(input, 32);
    if (!read.handle) {
        return 0;
    }
    picture::TRasterBitmap drawn;
    drawn.AdoptHandle(picture::IconToBitmap(read.handle.Get(), read.size, picture::kWhiteKey).Release());
    if (drawn.Width() != read.size || drawn.Height() != read.size) {
        std::abort();
    }

    const std::unique_ptr<icon::TIconObject> made = icon::TIconObject::CreateIconObject();
    made->SetHandle(icon::MakeIconFromBitmap(drawn, picture::kWhiteKey).Release());
    if (made->IsEmpty() || made->Size() != read.size) {
        std::abort();
    }
    icon::TIconObject* const icons[] = {made.get()};
    platform::TMemoryStream written;
    if (icon::WriteIcons(icons, 0, written)) {
        std::abort();
    }

    written.SetPosition(0);
    const picture::IcoReadResult back = picture::ReadIcon(written, read.size);
    if (!back.handle || back.size != read.size || written.Position() != written.Size()) {
        std::abort();
    }
    return 0;
}
