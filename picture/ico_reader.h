#pragma once
// Reading Windows icon and cursor files: one image of the file, the one whose
// width is nearest to the width asked for, made into a platform icon. And the
// icon drawn over a solid square, which is how an icon becomes a picture.

#include "platform/gdi_scope.h"
#include "platform/gdi_types.h"

#include <cstdint>
#include <string>

namespace platform {
class TStream;
}

namespace picture {

struct IcoReadResult {
    // The new icon; none when the read failed.
    platform::UniqueIcon handle;
    // The chosen image's width; 0 when the read failed before an image was chosen.
    std::int32_t size = 0;
    // Why the read failed; empty after a good read.
    std::string diagnostic;
};

// Reads an icon (type 1) or cursor (type 2) file from the stream's position and
// makes an icon of the image whose directory width is nearest to `wantedSize`
// (the first of equally near ones). Every directory entry must be 1 to 255
// pixels wide and as tall as wide or twice that, or the whole read fails; the
// chosen image must be a plain BITMAPINFOHEADER image (PNG images fail) of 1,
// 4, 8, 24 or 32 bits.
//
// After a good read the stream stands past the directory and the image data
// as the directory counts it (6 + 16 and the byte count for every entry);
// after a failed one it is back where it started.
IcoReadResult ReadIcon(platform::TStream& stream, std::int32_t wantedSize);

// A new device-dependent bitmap of size x size, filled with `background`
// (system colours resolved) with the icon drawn over it at size x size; none
// when there is no icon or no room for the bitmap.
platform::UniqueBitmap IconToBitmap(platform::HICON icon, std::int32_t size, platform::COLORREF background);

} // namespace picture
