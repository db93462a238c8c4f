/*
 * Maps the three module-read formats to their shared-object files and loads each module at most
 * once, through a function-local static. ModulePicture ties an open picture to its module's close,
 * which runs when the object goes. Open checks the size the module reports. Decode checks the
 * requested size against that size and Scales, then hands the module a zero-filled buffer. Note
 * gives each module call a 512-byte buffer whose text becomes the failure or cut-short reason.
 */
#include "modules/picture_modules.h"

#include "modules/module_library.h"

#include <array>

namespace modules {

namespace {

using picture::PictureReader;
using Loaded = platform::Expected<const QvPictureModuleFunctions*>;

Loaded Load(PictureReader reader)
{
    // This name appears in every load failure for the reader.
    const std::string what = "the " + std::string(picture::ReaderName(reader)) + " module";
    return LoadModule<QvPictureModuleFunctions>(PictureModuleFile(reader), kPictureModuleEntry, kPictureModuleAbi,
                                                what);
}

// Each module loaded at its own first use only.
template <PictureReader reader>
const Loaded& LoadedOnce()
{
    // Each template instance initialises its static once, and concurrent first callers wait, as
    // C++ guarantees. A failed load is kept as well, so later calls return the same failure
    // without calling dlopen again.
    static const Loaded loaded = Load(reader);
    return loaded;
}

// A line a module writes, as long as any it writes.
class Note {
public:
    QvText Text() { return {text_.data(), text_.size()}; }
    std::string Line(const char* otherwise) const
    {
        // The buffer starts all zeros, so an empty first character means the module wrote nothing
        // and the fallback text is used.
        return text_[0] != '\0' ? std::string(text_.data()) : std::string(otherwise);
    }

private:
    std::array<char, 512> text_{};
};

} // namespace

bool ReadByModule(PictureReader reader)
{
    return reader == PictureReader::Webp || reader == PictureReader::Gif || reader == PictureReader::Tiff;
}

std::string PictureModuleFile(PictureReader reader)
{
    switch (reader) {
    case PictureReader::Webp: return "qvtarvel-webp.so";
    case PictureReader::Gif: return "qvtarvel-gif.so";
    case PictureReader::Tiff: return "qvtarvel-tiff.so";
    default: return {};
    }
}

platform::Expected<const QvPictureModuleFunctions*> PictureModule(PictureReader reader)
{
    switch (reader) {
    case PictureReader::Webp: return LoadedOnce<PictureReader::Webp>();
    case PictureReader::Gif: return LoadedOnce<PictureReader::Gif>();
    case PictureReader::Tiff: return LoadedOnce<PictureReader::Tiff>();
    default: return platform::Failure{"no module reads it"};
    }
}

platform::Expected<ModulePicture> ModulePicture::Open(const std::string& path, PictureReader reader)
{
    const Loaded module = PictureModule(reader);
    if (!module) {
        return platform::Failure{module.Diagnostic()};
    }
    int width = 0;
    int height = 0;
    Note reason;
    QvPicture* const picture = (*module)->open(path.c_str(), &width, &height, reason.Text());
    if (picture == nullptr) {
        return platform::Failure{reason.Line("it cannot be decoded")};
    }
    // The picture is wrapped before the size check, so the failure return below still closes it
    // through the destructor.
    ModulePicture opened(*module, picture, width, height);
    // The product is computed in 64 bits so a module's int sizes cannot overflow it. For example,
    // 20000 x 20000 gives 400000000, over the limit.
    const auto pixels = static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height);
    if (width <= 0 || height <= 0 || pixels > picture::kMaxPicturePixels) {
        return platform::Failure{"its size, " + std::to_string(width) + " x " + std::to_string(height) +
                                 ", is out of range"};
    }
    return opened;
}

picture::PictureFacts ModulePicture::Facts() const
{
    picture::PictureFacts facts;
    if (module_->facts == nullptr) {
        return facts;
    }
    // The fields start as "none", so a module that sets only some of them leaves the rest empty.
    QvPictureFacts given{nullptr, 0, nullptr, 0, 0};
    module_->facts(picture_.get(), &given);
    if (given.iccProfile != nullptr) {
        facts.iccProfile.assign(given.iccProfile, given.iccProfile + given.iccProfileSize);
    }
    // An orientation the format stores itself takes precedence over any EXIF block.
    if (given.orientation != 0) {
        facts.orientation = picture::OrientationFromTag(static_cast<unsigned>(given.orientation));
    } else if (given.exif != nullptr) {
        facts.orientation = picture::ExifOrientation({given.exif, given.exifSize});
    }
    return facts;
}

platform::Expected<picture::RgbaImage> ModulePicture::Decode(std::int32_t width, std::int32_t height)
{
    picture::RgbaImage image;
    if (width <= 0 || height <= 0 || width > width_ || height > height_ ||
        (!Scales() && (width != width_ || height != height_))) {
        return platform::Failure{"it cannot be decoded at " + std::to_string(width) + " x " + std::to_string(height)};
    }
    image.width = width;
    image.height = height;
    // The decode contract needs a zero-filled buffer of 4 bytes a pixel; for example, 100 x 50
    // gives 20000 bytes.
    image.pixels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4, 0);
    Note note;
    switch (module_->decode(picture_.get(), width, height, image.pixels.data(), note.Text())) {
    case kQvWhole: return image;
    case kQvCutShort:
        image.cutShort = note.Line("some of its data is missing");
        return image;
    // Any other result, kQvFailed included, is treated as a failure.
    default: return platform::Failure{note.Line("it cannot be decoded")};
    }
}

} // namespace modules
