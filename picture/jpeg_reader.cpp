// The JPEG reader: libjpeg decodes the rows straight into a device-independent
// bitmap, top to bottom, one row per call. Colour pictures become 24-bit
// blue-green-red rows, grayscale pictures 8-bit indexes into 236 dithered
// grays. A picture whose EXIF orientation says it is seen turned is made
// upright while it decodes: each stored row passes through one row buffer and
// is scattered to the row or column it takes in the upright bitmap, so the
// picture is never held twice. Failures travel as values up to DecodeBitmap and LoadFromStream,
// which keep the reason; nothing is ever shown.

#include "picture/jpeg_reader.h"
#include "picture/read_step.h"

#include "picture/jpeg_decoding.h"
#include "picture/jpeg_source.h"
#include "platform/diagnostic.h"
#include "platform/stream.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>
#include <optional>
#include <span>
#include <string>
#include <utility>

namespace picture {

namespace {

using jpeg::Layout;
using jpeg::RowForm;
using jpeg::TJpegDecompression;

// Creates the decompression object over `data` and reads the header, image
// required; with `keepFacts`, the EXIF marker is kept for OrientationOf.
Outcome ReadHeader(TJpegDecompression& jpeg, std::span<const std::uint8_t> data, bool keepFacts)
{
    const bool read = jpeg.Run([&] {
        jpeg.Create(data.data(), data.size());
        if (keepFacts) {
            jpeg::KeepFactMarkers(jpeg.Info(), false);
        }
        jpeg_read_header(jpeg.Info(), TRUE);
    });
    if (!read) {
        return Failure{jpeg.Diagnostic()};
    }
    return std::nullopt;
}

Outcome CheckSize(const jpeg_decompress_struct& info)
{
    if (std::optional<std::string> problem = jpeg::SizeProblem(info)) {
        return Failure{std::move(*problem)};
    }
    return std::nullopt;
}

// Starts the decompression and checks that what the library will write fits
// the bitmap's rows, stored as `orientation` says.
Outcome StartDecompress(TJpegDecompression& jpeg, const Layout& layout, const TRasterBitmap& bitmap,
                        Orientation orientation)
{
    j_decompress_ptr info = jpeg.Info();
    if (!jpeg.Run([&] { jpeg_start_decompress(info); })) {
        return Failure{jpeg.Diagnostic()};
    }
    const TurnedSize stored = TurnedSizeOf(orientation, bitmap.Width(), bitmap.Height());
    if (info->output_width != static_cast<JDIMENSION>(stored.width) ||
        info->output_height != static_cast<JDIMENSION>(stored.height) ||
        info->output_components != layout.components) {
        return Failure{"Decoder output of " + std::to_string(info->output_width) + " x " +
                       std::to_string(info->output_height) + " pixels with " +
                       std::to_string(info->output_components) + " components does not fit the bitmap"};
    }
    return std::nullopt;
}

// Entry i of the colour table is the gray colormap[0][i].
void CopyColorMap(const jpeg_decompress_struct& info, TRasterBitmap& bitmap)
{
    if (!info.colormap) {
        return;
    }
    for (int i = 0; i < info.actual_number_of_colors; ++i) {
        const std::uint32_t gray = info.colormap[0][i];
        bitmap.SetPaletteEntry(i, gray | gray << 8 | gray << 16);
    }
}

// Row after row into the bitmap, row 0 at the top; then the end of the picture.
// A fatal error keeps the rows already written.
Outcome ReadRows(TJpegDecompression& jpeg, const Layout& layout, TRasterBitmap& bitmap)
{
    j_decompress_ptr info = jpeg.Info();
    const bool read = jpeg.Run([&] {
        JSAMPROW cmykRow = nullptr;
        if (layout.form == RowForm::Cmyk) {
            cmykRow = (*info->mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(info), JPOOL_IMAGE,
                                                 info->output_width * 4, 1)[0];
        }
        while (info->output_scanline < info->output_height) {
            std::uint8_t* target = bitmap.ScanLine(static_cast<int>(info->output_scanline));
            JSAMPROW row = cmykRow ? cmykRow : target;
            if (jpeg_read_scanlines(info, &row, 1) != 1) {
                break; // cannot happen with a source that never suspends
            }
            if (cmykRow) {
                jpeg::CmykRowToBgr(cmykRow, target, info->output_width, info->saw_Adobe_marker);
            }
        }
        jpeg_finish_decompress(info);
    });
    if (!read) {
        return Failure{jpeg.Diagnostic()};
    }
    return std::nullopt;
}

// Where the upright bitmap's pixels lie: pixel (x, y) at origin + y * rowStep
// + x * pixelBytes, whichever way up the rows are stored.
struct PixelGrid {
    std::uint8_t* origin;
    std::ptrdiff_t rowStep;
    std::ptrdiff_t pixelBytes;

    std::uint8_t* At(std::int32_t x, std::int32_t y) const { return origin + y * rowStep + x * pixelBytes; }
};

PixelGrid GridOf(TRasterBitmap& bitmap, const Layout& layout)
{
    std::uint8_t* const first = bitmap.ScanLine(0);
    const std::ptrdiff_t rowStep = bitmap.Height() > 1 ? bitmap.ScanLine(1) - first : 0;
    return {first, rowStep, layout.form == RowForm::GrayIndexes ? 1 : 3};
}

// The same as ReadRows for a picture seen turned: each stored row is decoded
// into one row buffer (from the library's pool, so a fatal error leaks
// nothing) and copied pixel by pixel to its upright place.
Outcome ReadTurnedRows(TJpegDecompression& jpeg, const Layout& layout, TRasterBitmap& bitmap,
                       Orientation orientation)
{
    j_decompress_ptr info = jpeg.Info();
    const PixelGrid grid = GridOf(bitmap, layout);
    const bool read = jpeg.Run([&] {
        const auto common = reinterpret_cast<j_common_ptr>(info);
        const JDIMENSION width = info->output_width;
        const auto storedWidth = static_cast<std::int32_t>(width);
        const auto storedHeight = static_cast<std::int32_t>(info->output_height);
        const JDIMENSION pixelBytes = static_cast<JDIMENSION>(grid.pixelBytes);
        JSAMPROW row = (*info->mem->alloc_sarray)(common, JPOOL_IMAGE, width * pixelBytes, 1)[0];
        JSAMPROW cmykRow = nullptr;
        if (layout.form == RowForm::Cmyk) {
            cmykRow = (*info->mem->alloc_sarray)(common, JPOOL_IMAGE, width * 4, 1)[0];
        }
        while (info->output_scanline < info->output_height) {
            const auto y = static_cast<std::int32_t>(info->output_scanline);
            JSAMPROW samples = cmykRow ? cmykRow : row;
            if (jpeg_read_scanlines(info, &samples, 1) != 1) {
                break; // cannot happen with a source that never suspends
            }
            if (cmykRow) {
                jpeg::CmykRowToBgr(cmykRow, row, width, info->saw_Adobe_marker);
            }
            const TurnedRow place = TurnRow(orientation, storedWidth, storedHeight, y);
            std::uint8_t* target = grid.At(place.x, place.y);
            const std::ptrdiff_t step = place.dx * grid.pixelBytes + place.dy * grid.rowStep;
            const JSAMPLE* source = row;
            if (grid.pixelBytes == 1) {
                for (JDIMENSION x = 0; x < width; ++x, target += step) {
                    *target = source[x];
                }
            } else {
                for (JDIMENSION x = 0; x < width; ++x, source += 3, target += step) {
                    target[0] = source[0];
                    target[1] = source[1];
                    target[2] = source[2];
                }
            }
        }
        jpeg_finish_decompress(info);
    });
    if (!read) {
        return Failure{jpeg.Diagnostic()};
    }
    return std::nullopt;
}

struct Decoded {
    std::unique_ptr<TRasterBitmap> bitmap; // null when decoding failed before it was made
    std::string diagnostic;                // why decoding failed; empty when it went through
    std::string cutShort{};                // what the data lacked when it ended early
};

Decoded Decode(std::span<const std::uint8_t> data, Orientation orientation)
{
    TJpegDecompression jpeg;
    if (Outcome failure = ReadHeader(jpeg, data, false)) {
        return {nullptr, std::move(failure->diagnostic)};
    }
    jpeg_decompress_struct& info = *jpeg.Info();
    const std::optional<Layout> layout = jpeg::LayoutOf(info.out_color_space);
    if (!layout) {
        return {nullptr, "Pictures of " + std::to_string(info.num_components) +
                             " components in no known colour space are not decoded"};
    }
    jpeg::SetParameters(&info, layout->form);
    if (Outcome failure = CheckSize(info)) {
        return {nullptr, std::move(failure->diagnostic)};
    }
    const TurnedSize upright = TurnedSizeOf(orientation, static_cast<std::int32_t>(info.image_width),
                                            static_cast<std::int32_t>(info.image_height));
    auto bitmap = TRasterBitmap::CreateIndependentBitmap(upright.width, upright.height, layout->format);
    if (bitmap->IsEmpty()) {
        return {nullptr, bitmap->Diagnostic().empty() ? "No memory" : bitmap->Diagnostic()};
    }
    Outcome failure = StartDecompress(jpeg, *layout, *bitmap, orientation);
    if (!failure) {
        CopyColorMap(info, *bitmap);
        failure = orientation == Orientation::AsStored ? ReadRows(jpeg, *layout, *bitmap)
                                                       : ReadTurnedRows(jpeg, *layout, *bitmap, orientation);
    }
    return {std::move(bitmap), failure ? std::move(failure->diagnostic) : std::string(), jpeg.CutShort()};
}

} // namespace

bool TJpegReader::LoadFromFile(const std::string& path)
{
    Empty();
    platform::TFileStream file = platform::TFileStream::OpenRead(path);
    if (!file.IsOpen()) {
        diagnostic_ = platform::CannotOpenDiagnostic(file.OpenError());
        return false;
    }
    if (file.Size() > 0) {
        LoadFromStream(file);
    } else {
        diagnostic_ = "Empty file";
    }
    return !IsEmpty();
}

void TJpegReader::LoadFromStream(platform::TStream& stream)
{
    Empty();
    const std::int64_t size = stream.Size() - stream.Position();
    if (size <= 0) {
        diagnostic_ = "No data";
        return;
    }
    data_ = platform::TPixelBlock::Allocate(static_cast<std::size_t>(size));
    if (!data_) {
        diagnostic_ = "No memory for " + std::to_string(size) + " bytes of data";
        return;
    }
    dataSize_ = static_cast<std::size_t>(std::max<std::int64_t>(stream.Read(data_.Data(), size), 0));

    TJpegDecompression jpeg;
    if (Outcome failure = ReadHeader(jpeg, {data_.Data(), dataSize_}, true)) {
        data_ = {};
        dataSize_ = 0;
        diagnostic_ = std::move(failure->diagnostic);
        return;
    }
    orientation_ = jpeg::OrientationOf(*jpeg.Info());
    const TurnedSize upright = TurnedSizeOf(orientation_, static_cast<std::int32_t>(jpeg.Info()->image_width),
                                            static_cast<std::int32_t>(jpeg.Info()->image_height));
    width_ = static_cast<std::uint32_t>(upright.width);
    height_ = static_cast<std::uint32_t>(upright.height);
}

TRasterBitmap* TJpegReader::DecodeBitmap()
{
    if (bitmap_) {
        return bitmap_.get();
    }
    if (IsEmpty() || decodeTried_) {
        return nullptr;
    }
    decodeTried_ = true;
    Decoded decoded = Decode({data_.Data(), dataSize_}, orientation_);
    bitmap_ = std::move(decoded.bitmap);
    diagnostic_ = std::move(decoded.diagnostic);
    cutShort_ = bitmap_ ? std::move(decoded.cutShort) : std::string();
    return bitmap_.get();
}

std::unique_ptr<TRasterBitmap> TJpegReader::TakeBitmap() { return std::move(bitmap_); }

std::uint32_t TJpegReader::Width() const
{
    return bitmap_ ? static_cast<std::uint32_t>(bitmap_->Width()) : width_;
}

std::uint32_t TJpegReader::Height() const
{
    return bitmap_ ? static_cast<std::uint32_t>(bitmap_->Height()) : height_;
}

void TJpegReader::Empty()
{
    bitmap_.reset();
    data_ = {};
    dataSize_ = 0;
    width_ = 0;
    height_ = 0;
    orientation_ = Orientation::AsStored;
    decodeTried_ = false;
    diagnostic_.clear();
    cutShort_.clear();
}

} // namespace picture
