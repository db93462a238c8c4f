#pragma once
// The images of an icon file as the converter writes them, each already in its
// stored form with its directory entry: the window's own images, 32-bit images
// with alpha in the classic layout, and PNG-compressed images.

#include "icon/ico_file.h"
#include "platform/result.h"
#include "picture/rgba/rgba_image.h"
#include "platform/atomic_file.h"
#include "platform/gdi_scope.h"
#include "platform/gdi_types.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace convert {

using icon::IconEntry;

// The image the window's ICO writer writes for `icon`, byte for byte.
platform::Expected<IconEntry> WindowEntry(platform::UniqueIcon icon);

// A size x size RGBA image in the classic layout: 32 bits with the alpha in the
// fourth bytes, and an AND mask set where alpha is below 128 (as ImageMagick
// sets it). Fully transparent pixels are stored as 0, 0, 0, 0.
IconEntry ClassicEntry(const picture::RgbaImage& image);

// The image PNG-compressed (8-bit RGBA); its directory entry says 32 bits per
// pixel and 1 plane.
platform::Expected<IconEntry> PngEntry(const picture::RgbaImage& image);

// The pixels of a classic entry, with its alpha taken from the AND mask alone
// and fully transparent pixels 0, 0, 0, 0: how a window image becomes a PNG one.
platform::Expected<picture::RgbaImage> MaskedPixelsOf(const IconEntry& entry);

// Writes the entries as one icon file into `file`, which is left to commit.
platform::Outcome WriteIconEntries(std::span<const IconEntry> entries, platform::TAtomicFileStream& file);

} // namespace convert
