/*
 * Reads a JPEG whole at full scale into an upright RGBA picture with its colour converted, filling
 * the caller's notes only when it succeeds. OpenJpeg opens the file, ProfileTransform picks the
 * profile conversion and may note it as ignored, JpegRows decodes at eight eighths, and
 * UprightPictureOf places each row.
 */
#include "convert/jpeg_whole.h"

#include "convert/author_view.h"
#include "convert/jpeg_input.h"
#include "convert/jpeg_rows.h"

#include <memory>
#include <utility>

namespace convert {

namespace {

// The picture upright, its colour converted; what `notes` should say of it.
std::optional<picture::RgbaImage> UprightPicture(JpegInput& input, bool manageColour, PictureNotes& notes)
{
    // The transform must outlive the decoding, since JpegRows keeps only a pointer to it.
    const std::optional<colour::SrgbTransform> transform =
        ProfileTransform(input.iccProfile, ProfileLayoutOf(input), manageColour, notes);
    platform::Expected<JpegRows> rows = JpegRows::Start(input, 8, transform ? &*transform : nullptr);
    if (!rows) {
        return std::nullopt;
    }
    platform::Expected<picture::RgbaImage> upright = UprightPictureOf(*rows, input.orientation);
    if (!upright) {
        return std::nullopt;
    }
    notes.cutShort = input.jpeg.CutShort();
    return std::move(*upright);
}

} // namespace

std::optional<picture::RgbaImage> WholeJpegAsAuthorSaw(const std::string& path, bool manageColour,
                                                       PictureNotes& notes)
{
    platform::Expected<std::unique_ptr<JpegInput>> input = OpenJpeg(path);
    if (!input) {
        return std::nullopt;
    }
    // Notes go to a scratch copy first, so a failed read leaves the caller's notes untouched for
    // the reader that tries next.
    PictureNotes said;
    std::optional<picture::RgbaImage> upright = UprightPicture(**input, manageColour, said);
    if (upright) {
        notes.cutShort = std::move(said.cutShort);
        notes.profileIgnored = std::move(said.profileIgnored);
    }
    return upright;
}

} // namespace convert
