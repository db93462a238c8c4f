// Fuzz target of a picture module (built once per format: QV_FUZZ_EXTENSION
// names it): the input's bytes opened through the module the converter loads
// for that format, decoded, and the icon made at 16 and 48 pixels. Which way,
// and whether trimmed (which decodes the picture in full where the module
// would decode a smaller one), follows from a hash of the input, so every input
// always takes the same path. Pictures too large to decode quickly are opened
// only.

#include "convert/icon_images.h"
#include "fuzz/entry_checks.h"
#include "convert/module_entries.h"
#include "fuzz/memory_file.h"
#include "fuzz/rgba_icon_making.h"
#include "modules/picture_modules.h"
#include "picture/picture_formats.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

namespace {

const picture::PictureReader kReader =
    picture::FindPictureFormat(QV_FUZZ_EXTENSION, picture::PictureProgram::Converter)->reader;

} // namespace

// Without the module every input would be refused alike, and the run would
// pass having reached nothing: it must load before the first input.
extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/)
{
    const auto module = modules::PictureModule(kReader);
    if (!module) {
        std::fprintf(stderr, "%s\n", module.Diagnostic().c_str());
        std::abort();
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static fuzz::MemoryFile file;
    const std::span<const std::uint8_t> bytes(data, size);
    file.Rewrite(bytes);
    auto picture = modules::ModulePicture::Open(file.Path(), kReader);
    if (fuzz::Failed(picture)) {
        return 0;
    }
    const auto pixels = static_cast<std::uint64_t>(picture->Width()) * static_cast<std::uint64_t>(picture->Height());
    if (picture->Width() <= 0 || picture->Height() <= 0 || pixels > picture::kMaxPicturePixels) {
        std::abort();
    }
    if (pixels > fuzz::kMaxRgbaPixels) {
        return 0;
    }
    const std::uint32_t hash = fuzz::HashOf(bytes);
    if ((hash & 7) == 0) {
        // The picture whole, through every way and filter.
        const auto whole = picture->Decode(picture->Width(), picture->Height());
        if (!fuzz::Failed(whole)) {
            fuzz::MakeIconImages(*whole);
        }
        return 0;
    }
    const bool onWhite = (hash >> 3 & 3) == 0;
    convert::IconOptions options;
    options.storage = convert::Storage::Bmp;
    options.trim = (hash >> 5 & 7) == 0;
    static constexpr int kSizes[] = {16, 48};
    convert::PictureNotes notes;
    const auto entries = convert::ModulePictureEntries(*picture, kSizes, onWhite, options, notes,
                                                       [](const std::string& why) { return why; });
    if (!fuzz::Failed(entries)) {
        fuzz::CheckEntries(*entries, kSizes);
    }
    return 0;
}
