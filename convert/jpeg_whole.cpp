#include "convert/jpeg_whole.h"

#include "convert/author_view.h"
#include "convert/jpeg_input.h"
#include "convert/jpeg_rows.h"
#include "picture/orientation.h"

#include <memory>
#include <utility>

namespace convert {

namespace {

// The picture as stored, its colour converted; what `notes` should say of it.
std::optional<picture::RgbaImage> StoredPicture(JpegInput& input, bool manageColour, PictureNotes& notes)
{
    const std::optional<colour::SrgbTransform> transform =
        ProfileTransform(input.iccProfile, ProfileLayoutOf(input), manageColour, notes);
    platform::Expected<JpegRows> rows = JpegRows::Start(input, 8, transform ? &*transform : nullptr);
    if (!rows) {
        return std::nullopt;
    }
    platform::Expected<picture::RgbaImage> stored = RemainingRowsOf(*rows);
    if (!stored) {
        return std::nullopt;
    }
    notes.cutShort = input.jpeg.CutShort();
    return std::move(*stored);
}

} // namespace

std::optional<picture::RgbaImage> WholeJpegAsAuthorSaw(const std::string& path, bool manageColour,
                                                       PictureNotes& notes)
{
    picture::Orientation orientation = picture::Orientation::AsStored;
    PictureNotes said;
    std::optional<picture::RgbaImage> stored;
    {
        platform::Expected<std::unique_ptr<JpegInput>> input = OpenJpeg(path);
        if (!input) {
            return std::nullopt;
        }
        orientation = (*input)->orientation;
        stored = StoredPicture(**input, manageColour, said);
    } // the decoder's memory goes before the picture is turned
    if (!stored) {
        return std::nullopt;
    }
    notes.cutShort = std::move(said.cutShort);
    notes.profileIgnored = std::move(said.profileIgnored);
    return picture::Turned(std::move(*stored), orientation);
}

} // namespace convert
