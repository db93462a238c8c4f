// Fuzz target: the converter's own JPEG paths over the input as a file, each
// with the orientation and colour profile the file gives: the window's way
// painted from the decoder's rows (only the sampled ones decoded), the smooth
// filters on DCT-scaled rows, and the own way read whole by nearest pixel or
// trimmed. Which path, from a hash of the input, so every input always takes
// the same one. Pictures too large to decode quickly are skipped.

#include "convert/icon_images.h"
#include "convert/make_entries.h"
#include "fuzz/entry_checks.h"
#include "fuzz/fuzz_input.h"
#include "fuzz/memory_file.h"
#include "fuzz/rgba_icon_making.h"
#include "picture/jpeg_reader.h"
#include "picture/picture_formats.h"

#include <cstdint>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::span<const std::uint8_t> bytes(data, size);
    // Other formats have targets of their own.
    if (!picture::StartsWithSignature(bytes, picture::kJpegSignatureBytes)) {
        return -1;
    }
    platform::TMemoryStream stream = fuzz::StreamOf(data, size);
    picture::TJpegReader header;
    header.LoadFromStream(stream);
    if (std::uint64_t{header.Width()} * header.Height() > fuzz::kMaxRgbaPixels) {
        return -1;
    }
    static fuzz::MemoryFile file;
    file.Rewrite(bytes);
    const std::uint32_t hash = fuzz::HashOf(bytes);
    convert::IconOptions options;
    options.storage = convert::Storage::Bmp;
    constexpr convert::Background kBackgrounds[] = {convert::Background::Default, convert::Background::None,
                                                    convert::Background::White};
    options.background = kBackgrounds[hash % 3];
    constexpr convert::Filter kFilters[] = {convert::Filter::Nearest, convert::Filter::Area, convert::Filter::Lanczos};
    if ((hash >> 2 & 3) != 3) {
        options.filter = kFilters[hash >> 2 & 3];
    }
    options.trim = (hash >> 4 & 7) == 0;
    options.manageColour = (hash >> 7 & 7) != 0;
    static constexpr int kSizes[] = {16, 48};
    const convert::MadeEntries entries = convert::MakeIconEntries(file.Path(), kSizes, options);
    if (!fuzz::Failed(entries)) {
        fuzz::CheckEntries(*entries, kSizes);
    }
    return 0;
}
