/*
 * Opens a JPEG for one streamed decode and reads its header once. The size, orientation, row
 * layout and ICC profile are taken from the header, and each failing step returns its own
 * diagnostic.
 */
#include "convert/jpeg_input.h"

#include "platform/diagnostic.h"

#include <cerrno>
#include <optional>

namespace convert {

platform::Expected<std::unique_ptr<JpegInput>> OpenJpeg(const std::string& path)
{
    auto input = std::make_unique<JpegInput>();
    input->file = platform::OpenRegularStdioFile(path);
    if (!input->file) {
        // errno is read straight after the failed open, before another call can change it.
        return platform::Failure{platform::CannotOpenDiagnostic(errno)};
    }
    picture::jpeg::TJpegDecompression& jpeg = input->jpeg;
    // When Run returns false, the failure carries the decompression's diagnostic. The marker
    // setting comes before jpeg_read_header, which stores only the markers it was set to keep.
    if (!jpeg.Run([&] {
            jpeg.Create(input->file.get());
            picture::jpeg::KeepFactMarkers(jpeg.Info(), true);
            jpeg_read_header(jpeg.Info(), TRUE);
        })) {
        return platform::Failure{platform::Explained("cannot read the JPEG header", jpeg.Diagnostic())};
    }
    const std::optional<picture::jpeg::Layout> layout = picture::jpeg::LayoutOf(jpeg.Info()->out_color_space);
    if (!layout) {
        return platform::Failure{"the JPEG colour space is not read"};
    }
    if (const std::optional<std::string> problem = picture::jpeg::SizeProblem(*jpeg.Info())) {
        return platform::Failure{platform::Explained("the picture cannot be decoded", *problem)};
    }
    // The fields are filled only after every check has passed.
    input->layout = *layout;
    input->width = static_cast<std::int32_t>(jpeg.Info()->image_width);
    input->height = static_cast<std::int32_t>(jpeg.Info()->image_height);
    input->orientation = picture::jpeg::OrientationOf(*jpeg.Info());
    input->iccProfile = picture::jpeg::IccProfileOf(jpeg.Info());
    return platform::Expected<std::unique_ptr<JpegInput>>(std::move(input));
}

} // namespace convert
