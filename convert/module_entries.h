#pragma once
// The icon of a picture a module decodes (WebP, GIF, TIFF). A module that
// scales while decoding (WebP) decodes a large picture straight to a working
// size of at least kWorkingScale times the largest fitted picture, never to a
// bitmap of its full size; every size is then scaled from that with the
// options' filter, fitted by the picture's own size. Trimming needs the whole
// picture, which is then decoded in full.

#include "convert/icon_images.h"
#include "convert/picture_notes.h"
#include "convert/size_entries.h"
#include "modules/picture_modules.h"

#include <functional>
#include <span>
#include <string>

namespace convert {

// How many times the largest fitted picture a scaled decode keeps on each axis.
inline constexpr std::int32_t kWorkingScale = 3;

// The size to decode a width x height picture at when its largest fitted
// picture is fittedWidth x fittedHeight: kWorkingScale times that, when both
// sides of the picture are larger still; else the picture's own.
struct WorkingSize {
    std::int32_t width;
    std::int32_t height;
};
WorkingSize WorkingSizeFor(std::int32_t width, std::int32_t height, std::int32_t fittedWidth,
                           std::int32_t fittedHeight);

// The entries of the open picture, its colour converted and the picture
// turned upright as its facts say (see author_view.h); `notes` says what it
// lacked when its data ended early, or why its profile was not used; a picture that cannot be decoded fails with what
// `cannotRead` makes of the module's reason.
MadeEntries ModulePictureEntries(modules::ModulePicture& picture, std::span<const int> sizes, bool onWhite,
                                 const IconOptions& options, PictureNotes& notes,
                                 const std::function<std::string(const std::string&)>& cannotRead);

} // namespace convert
