// Fuzz target: the ICO reader (ReadIcon) over a memory stream, and each icon
// it made drawn into a bitmap (IconToBitmap) as the picture loader does.
// The reader takes only images 1 to 255 pixels wide, so no input declares
// more than the fuzzer's memory allows and none is skipped.

#include "fuzz/fuzz_input.h"
#include "picture/byte_reader.h"
#include "picture/ico_format.h"
#include "picture/ico_reader.h"
#include "picture/white_key.h"
#include "platform/gdi.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace {

// Reads the icon nearest to `wanted` and checks what the reader promises.
void ReadAndDraw(const std::uint8_t* data, std::size_t size, std::int32_t wanted)
{
    platform::TMemoryStream stream = fuzz::StreamOf(data, size);
    const picture::IcoReadResult read = picture::ReadIcon(stream, wanted);
    if (!read.handle) {
        // A failed read says why and puts the stream back.
        if (read.diagnostic.empty() || stream.Position() != 0) {
            std::abort();
        }
        return;
    }
    if (read.size < 1 || read.size > 255) {
        std::abort();
    }
    const platform::UniqueBitmap drawn = picture::IconToBitmap(read.handle.Get(), read.size, picture::kWhiteKey);
    if (!drawn) {
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The picture loader asks for 32 pixels. Asking for each directory entry's
    // own width as well makes every image of a file the chosen one (the first
    // eight entries: enough for the fuzzer, and each read stays cheap).
    ReadAndDraw(data, size, 32);
    const picture::ByteReader bytes({data, size});
    const std::size_t entries = std::min<std::size_t>(bytes.ZeroFilled<picture::ICONDIR>(0).idCount, 8);
    for (std::size_t i = 0; i < entries; ++i) {
        // An entry cut short still has its width byte, its first.
        const std::size_t at = picture::kIcoDirSize + picture::kIcoDirEntrySize * i;
        if (!bytes.Holds(at, 1)) {
            break;
        }
        const std::uint8_t width = bytes.ZeroFilled<picture::ICONDIRENTRY>(at).bWidth;
        if (width != 32) {
            ReadAndDraw(data, size, width);
        }
    }
    return 0;
}
