#pragma once
// The formats the converter reads through a picture module
// (picture_module_abi.h): WebP, GIF and TIFF. Each module is loaded the first
// time its format is read, and kept.

#include "modules/picture_module_abi.h"
#include "picture/picture_formats.h"
#include "picture/rgba/rgba_image.h"
#include "platform/result.h"

#include <cstdint>
#include <memory>
#include <string>

namespace modules {

// Whether `reader` is read through a module.
bool ReadByModule(picture::PictureReader reader);

// The module's file name for `reader` ("qvtarvel-gif.so").
std::string PictureModuleFile(picture::PictureReader reader);

// The functions of the module reading `reader`, loaded at the first call (by
// whichever thread makes it; the others wait); or why it cannot be loaded,
// the same reason every time.
platform::Expected<const QvPictureModuleFunctions*> PictureModule(picture::PictureReader reader);

// A picture open in its module, its size read.
class ModulePicture {
public:
    // Null, with the module's reason, when the file cannot be read as `reader`.
    static platform::Expected<ModulePicture> Open(const std::string& path, picture::PictureReader reader);

    std::int32_t Width() const { return width_; }
    std::int32_t Height() const { return height_; }
    // Whether Decode takes sizes smaller than the picture's own.
    bool Scales() const { return module_->scales != 0; }
    // Its colour profile and orientation, as the file gives them.
    picture::PictureFacts Facts() const;

    // The picture decoded at width x height: its own size, or where Scales(),
    // any smaller one (each side at least 1). A cut-short file gives what it
    // had, with RgbaImage::cutShort saying what is missing.
    platform::Expected<picture::RgbaImage> Decode(std::int32_t width, std::int32_t height);

private:
    struct Close {
        const QvPictureModuleFunctions* module;
        void operator()(QvPicture* picture) const { module->close(picture); }
    };

    ModulePicture(const QvPictureModuleFunctions* module, QvPicture* picture, std::int32_t width,
                  std::int32_t height)
        : module_(module), picture_(picture, Close{module}), width_(width), height_(height)
    {
    }

    const QvPictureModuleFunctions* module_;
    std::unique_ptr<QvPicture, Close> picture_;
    std::int32_t width_;
    std::int32_t height_;
};

} // namespace modules
