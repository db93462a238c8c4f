#pragma once
// The layout of an icon file: the directory header, one entry per image, then
// the images in the order of their entries. Every icon file written here, the
// window's and the converter's, is laid out by WriteIcoFile.

#include "picture/ico_format.h"
#include "platform/result.h"
#include "platform/stream.h"

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

namespace icon {

// One image of an icon file in its stored form (a DIB with its colour table,
// XOR image and AND mask, or a PNG), with its directory entry.
struct IconEntry {
    picture::ICONDIRENTRY directory{}; // dwImageOffset is set when the file is written
    std::vector<std::uint8_t> data;
};

// Gives the entry of image `index`, or why there is none.
using EntryMaker = std::function<platform::Expected<IconEntry>(int index)>;

// Writes an icon file at the stream's position whose header counts `declared`
// images: the header, then the entries of images 0 .. listed - 1 as `make`
// gives them, each written as soon as it is made, then their images. A header
// may count more images than are listed; the offsets still start past all
// `declared` entries. Any failure (a count past 65535, a made entry's, a
// stream's short write) stops the writer before it writes anything further.
platform::Outcome WriteIcoFile(platform::TStream& stream, std::int64_t declared, int listed,
                               const EntryMaker& make);
// Writes `entries` (at most 65535) as one icon file at the stream's position.
platform::Outcome WriteIcoFile(platform::TStream& stream, std::span<const IconEntry> entries);

} // namespace icon
