#pragma once
// The conversion of one picture into one icon file: its images made (see
// make_entries.h), one per size, and written through a temporary file.

#include "convert/icon_images.h"
#include "convert/picture_notes.h"

#include "platform/atomic_file.h"
#include "platform/result.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace convert {

// Empty when the picture was converted; else why not, as a phrase to follow
// the picture's name ("no such file").
using ConversionResult = platform::Outcome;

// True when writing `icon` would overwrite `picture`: the same file when both
// exist, else the same absolute, lexically normalised path.
bool WouldReplace(const std::string& picture, const std::string& icon);

// A size of the icon whose image is made from a picture of its own instead
// of the main one (a hand-tuned small size): fitted into size x size by the
// same rules, in its own default way (an explicit background applies to it too).
struct SizePicture {
    int size = 0;
    std::string picture;
};

// What the converter says of a size picture, under that picture's name.
struct SizePictureNotes {
    std::string picture;
    PictureNotes notes;
};

// An icon written in full to its temporary file, not yet in its place, with
// what the converter says of its pictures; or why it could not be written,
// and then there is no file.
struct WrittenIcon {
    std::unique_ptr<platform::TAtomicFileStream> file;
    PictureNotes notes;
    // Of the size pictures that had something said of them, in the order of the sizes.
    std::vector<SizePictureNotes> sizePictureNotes;
};
using PendingIcon = platform::Expected<WrittenIcon>;

// The bytes of an icon, with what the converter says of its picture.
struct IconInMemory {
    std::vector<std::uint8_t> bytes;
    PictureNotes notes;
    std::vector<SizePictureNotes> sizePictureNotes;
};

// Everything of ConvertPicture but the commit: the pending file holds every
// byte of the icon, and its Commit (or the committer's steps of it) puts it in
// place; CommittedIcon gives the result. An allocation that fails anywhere in
// the picture's conversion fails this picture alone.
// The image of a size that `sizePictures` names comes from its picture (a
// size picture for a size not in `sizes` is not read); when one fails, the
// reason names it ("its 16-pixel picture small16.png: no such file").
PendingIcon WriteIcon(const std::string& picture, const std::string& icon, std::span<const int> sizes,
                      bool makeFolder, const convert::IconOptions& options = {},
                      std::span<const SizePicture> sizePictures = {});

// The bytes of the icon of `picture`, the same WriteIcon puts into a file; or
// why not, as a phrase to follow the picture's name. Nothing is written anywhere.
platform::Expected<IconInMemory> IconBytes(const std::string& picture, std::span<const int> sizes,
                                           const convert::IconOptions& options = {},
                                           std::span<const SizePicture> sizePictures = {});

// The result of committing the icon file `icon`, `commit` saying why that
// failed when it did.
ConversionResult CommittedIcon(const std::string& icon, const platform::Outcome& commit);

// Writes the icon of `picture` to `icon`, with one image per entry of `sizes`
// in that order (each 1 to 256, no two equal). With `makeFolder` the icon's
// folder and its missing parents are created first. The icon file is replaced
// only when the whole new file was written; on failure it is left as it was.
ConversionResult ConvertPicture(const std::string& picture, const std::string& icon, std::span<const int> sizes,
                                bool makeFolder, const convert::IconOptions& options = {});

} // namespace convert
