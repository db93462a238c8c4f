#pragma once
// The icon of an SVG document: drawn anew at each size into the rectangle the
// way's fitting gives (never drawn once and shrunk), then finished the one way
// or the other as every picture is. With trimming, the drawing's plain borders
// are found on one larger drawing and left out of every size's.

#include "convert/icon_images.h"
#include "convert/size_entries.h"
#include "svg/svg_document.h"

#include <span>

namespace convert {

MadeEntries SvgEntries(const svg::SvgDocument& document, std::span<const int> sizes, bool onWhite,
                       const IconOptions& options);

} // namespace convert
