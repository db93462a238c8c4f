#pragma once
// The window's ICO writer: icons into a Windows icon file or a stream, in
// three layers. The file layer writes through a temporary file and replaces
// the target only when the whole icon was written; the stream layer checks a
// list of icon objects and takes their images from the platform; the core
// turns plain (colour, mask) image pairs into icon file entries, which
// WriteIcoFile lays out.
//
// Each layer has a form that returns why it did not write (WriteIconFile,
// WriteIcons, WriteIconImages) and the plain form the icon object and the
// scheme call, which keeps quiet about the outcome.

#include "icon/ico_file.h"
#include "icon/icon_object.h"
#include "platform/gdi_types.h"
#include "platform/result.h"
#include "platform/stream.h"

#include <span>
#include <string>
#include <string_view>

namespace icon {

using IconList = std::span<TIconObject* const>;
// Image handles in pairs: colour 0, mask 0, colour 1, mask 1, ... A pair with no
// colour image is a monochrome icon whose mask holds the AND mask above the XOR image.
using ImageList = std::span<const platform::HBITMAP>;

// The contract checks of the core writer. The texts are kept as they have always read.
inline constexpr std::string_view kIncorrectParametersCount =
    "Incorrect parameters count in call to SaveIcons2StreamEx";
inline constexpr std::string_view kMaskNotProvided = "Mask bitmap not provided for saving icons in SaveIcons2StreamEx";
inline constexpr std::string_view kMaskSizeMismatch =
    "Mask bitmap size must much color bitmap size in SaveIcons2StreamEx";

// Writes icons[0..highestIndex] to `path`. The target is replaced only when
// every byte was written; otherwise it is left exactly as it was.
platform::Outcome WriteIconFile(IconList icons, int highestIndex, const std::string& path);
// Checks the icons (each must hold an icon, no two of the same size) and writes
// them at the stream's position. A failed check writes nothing; a failed write
// puts the position back where it was, leaving the bytes already written.
platform::Outcome WriteIcons(IconList icons, int highestIndex, platform::TStream& stream);
// Writes the image pairs images[0..highestIndex] (highestIndex odd) as one ICO
// file. A failed contract check stops the writer before it writes anything
// further, with the check's text as the reason.
platform::Outcome WriteIconImages(ImageList images, int highestIndex, platform::TStream& stream);

// The entry the core writes for `icon` as the only image of a file, byte for byte.
platform::Expected<IconEntry> IconEntryOf(platform::HICON icon);

void SaveIcons2File(IconList icons, int highestIndex, const std::string& path);
void SaveIcons2Stream(IconList icons, int highestIndex, platform::TStream& stream);
bool SaveIcons2StreamEx(ImageList images, int highestIndex, platform::TStream& stream);

} // namespace icon
