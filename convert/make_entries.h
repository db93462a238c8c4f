#pragma once
// The images of one picture's icon, one per size: the picture read by the
// reader of the format table that its first bytes name (its extension where
// they name none), made the way the options and the default rule ask for,
// and stored as they ask.
//
// The default rule: an icon or cursor keeps its own transparency, each size
// made from its best image; any other picture the window shows is made the
// window's way (on white, byte for byte as the window makes it when scaled by
// nearest pixel); the rest keep their own transparency.

#include "convert/icon_images.h"
#include "convert/picture_notes.h"
#include "convert/size_entries.h"

#include <span>
#include <string>
#include <vector>

namespace convert {

struct PictureIcon {
    std::vector<IconEntry> entries;
    PictureNotes notes;
};

// The entries with what the converter says of the picture, or why not as a phrase to follow the picture's name.
platform::Expected<PictureIcon> MakePictureIcon(const std::string& picture, std::span<const int> sizes,
                                                const convert::IconOptions& options);

// The entries alone.
MadeEntries MakeIconEntries(const std::string& picture, std::span<const int> sizes,
                            const convert::IconOptions& options);

} // namespace convert
