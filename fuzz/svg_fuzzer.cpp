// Fuzz target: the converter's SVG reader over the input's bytes (gzip ones
// unpacked by our own code first, the rest handed to librsvg through the SVG
// module), then, for a document it accepts, the icon images drawn at 16 and 48
// pixels. Which way the icon is made, and whether its borders are trimmed,
// follows from a hash of the input, so that every input always takes the same
// path and the trimming's large reference drawing is made for few of them.

#include "convert/icon_images.h"
#include "fuzz/entry_checks.h"
#include "convert/svg_entries.h"
#include "svg/svg_document.h"
#include "svg/svg_module.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <span>
#include <string>
#include <system_error>
#include <vector>

namespace {

// A folder made empty for the run and removed after it: the documents' base
// file is a name in it, so a relative reference finds nothing to load.
class EmptyFolder {
public:
    EmptyFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "qv-svg-fuzz-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            std::abort();
        }
        path_ = pattern;
    }
    ~EmptyFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    EmptyFolder(const EmptyFolder&) = delete;
    EmptyFolder& operator=(const EmptyFolder&) = delete;

    std::string FileIn() const { return (path_ / "document.svg").string(); }

private:
    std::filesystem::path path_;
};

void CheckDocument(const svg::SvgDocument& document)
{
    const auto usable = [](double length) { return std::isfinite(length) && length > 0; };
    if (!usable(document.Width()) || !usable(document.Height())) {
        std::abort();
    }
}

} // namespace

// Without the module every input would be refused alike, and the run would
// pass having reached nothing: it must load before the first input.
extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/)
{
    const auto module = svg::SvgModule();
    if (!module) {
        std::fprintf(stderr, "svg_fuzzer: %s\n", module.Diagnostic().c_str());
        std::abort();
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const EmptyFolder folder;
    static const std::string baseFile = folder.FileIn();
    const std::span<const std::uint8_t> bytes(data, size);
    const auto document = svg::SvgDocument::Parse(bytes, baseFile);
    if (fuzz::Failed(document)) {
        return 0;
    }
    CheckDocument(*document);

    const std::uint32_t hash = fuzz::HashOf(bytes);
    const bool onWhite = (hash & 3) == 0;
    convert::IconOptions options;
    options.storage = convert::Storage::Bmp;
    options.trim = (hash >> 2 & 7) == 0;
    static constexpr int kSizes[] = {16, 48};
    const auto entries = convert::SvgEntries(*document, kSizes, onWhite, options);
    if (!fuzz::Failed(entries)) {
        fuzz::CheckEntries(*entries, kSizes);
    }
    return 0;
}
