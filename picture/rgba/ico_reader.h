#pragma once
// The converter's own ICO/CUR reader: every image of the file, classic or
// PNG-compressed, 1 to 256 pixels (a width byte of 0 is 256), into RGBA.
// A 32-bit image takes its alpha from its fourth bytes, or from its AND mask
// where those are all 0; every other depth takes it from the AND mask. An
// image that cannot be read fails the whole file, with its number and reason.

#include "picture/read_step.h"
#include "picture/rgba/rgba_image.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace picture {

// How one image of an icon is stored, as its own data says (not its
// directory entry, which writers fill in loosely).
struct IconImageStorage {
    bool png = false;     // PNG-compressed; else the classic layout
    int bitsPerPixel = 0; // PNG: bit depth times channels of its IHDR; classic: biBitCount
};

struct StoredIconImage {
    RgbaImage image;
    IconImageStorage storage;
};

// The images in the order of the directory.
Expected<std::vector<RgbaImage>> ReadIconImages(std::span<const std::uint8_t> bytes);
// The same, each with how it is stored.
Expected<std::vector<StoredIconImage>> ReadStoredIconImages(std::span<const std::uint8_t> bytes);
Expected<std::vector<RgbaImage>> ReadIconImagesFile(const std::string& path);
Expected<std::vector<StoredIconImage>> ReadStoredIconImagesFile(const std::string& path);

// The image an icon of size x size is best made from: the smallest whose
// longer side is at least `size` (so it is fitted without being enlarged),
// else the largest; among those of one size the deepest (so an icon holding
// 8-bit and 32-bit images of each size gives its alpha); the first in the
// directory of equal ones. Null for an empty list.
const StoredIconImage* BestImageFor(const std::vector<StoredIconImage>& images, std::int32_t size);

// One classic image (a BITMAPINFOHEADER with the doubled height, colour table,
// XOR rows and AND mask) into RGBA. With `maskOnly` the alpha comes from the
// AND mask even for 32 bits.
Expected<RgbaImage> DecodeIconDib(std::span<const std::uint8_t> image, bool maskOnly);

} // namespace picture
