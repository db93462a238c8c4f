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

// Stored rows decoded into a turned picture at a time. Rows that land as
// columns write 3 bytes into each upright row they cross; a band of them
// writes 16 neighbouring pixels there instead, so the upright picture's rows
// are visited once per band rather than once per stored row (a 24-megapixel
// photo turned a quarter then decodes nearly as fast as one stored upright).
// The band holds a few hundred kilobytes at most: never a second picture.
constexpr JDIMENSION kBandRows = 16;

// Copies the stored rows first .. first + count - 1, held in `rows`, to their
// upright places in `grid`, whose pixels are `Bytes` bytes each.
template <std::size_t Bytes>
void ScatterBandOf(const PixelGrid& grid, Orientation orientation, std::int32_t storedWidth,
                   std::int32_t storedHeight, JSAMPARRAY rows, JDIMENSION first, JDIMENSION count)
{
    std::uint8_t* starts[kBandRows];
    std::ptrdiff_t step = 0;
    for (JDIMENSION j = 0; j < count; ++j) {
        const TurnedRow place =
            TurnRow(orientation, storedWidth, storedHeight, static_cast<std::int32_t>(first + j));
        starts[j] = grid.At(place.x, place.y);
        step = place.dx * grid.pixelBytes + place.dy * grid.rowStep;
    }
    const auto width = static_cast<std::ptrdiff_t>(storedWidth);
    constexpr auto bytes = static_cast<std::ptrdiff_t>(Bytes);
    if (!SwapsSides(orientation)) {
        for (JDIMENSION j = 0; j < count; ++j) {
            const JSAMPLE* source = rows[j];
            std::uint8_t* target = starts[j];
            for (std::ptrdiff_t x = 0; x < width; ++x, source += bytes, target += step) {
                std::memcpy(target, source, Bytes);
            }
        }
        return;
    }
    // Stored column x is an upright row: the band's pixels of it lie side by side there.
    for (std::ptrdiff_t x = 0; x < width; ++x) {
        const std::ptrdiff_t along = x * step;
        const std::ptrdiff_t in = x * bytes;
        for (JDIMENSION j = 0; j < count; ++j) {
            std::memcpy(starts[j] + along, rows[j] + in, Bytes);
        }
    }
}

void ScatterBand(const PixelGrid& grid, Orientation orientation, std::int32_t storedWidth,
                 std::int32_t storedHeight, JSAMPARRAY rows, JDIMENSION first, JDIMENSION count)
{
    if (grid.pixelBytes == 1) {
        ScatterBandOf<1>(grid, orientation, storedWidth, storedHeight, rows, first, count);
    } else {
        ScatterBandOf<3>(grid, orientation, storedWidth, storedHeight, rows, first, count);
    }
}

// The same as ReadRows for a picture seen turned: the stored rows are decoded
// a band at a time into a buffer from the library's pool (so a fatal error
// leaks nothing), then copied to their upright places. A fatal error keeps
// the rows decoded before it, the band's own as well.
Outcome ReadTurnedRows(TJpegDecompression& jpeg, const Layout& layout, TRasterBitmap& bitmap,
                       Orientation orientation)
{
    j_decompress_ptr info = jpeg.Info();
    const PixelGrid grid = GridOf(bitmap, layout);
    const auto storedWidth = static_cast<std::int32_t>(info->output_width);
    const auto storedHeight = static_cast<std::int32_t>(info->output_height);
    // Changed within the step and read after a fatal error's jump out of it.
    JSAMPARRAY volatile band = nullptr;
    volatile JDIMENSION bandFirst = 0;
    volatile JDIMENSION bandFilled = 0;
    const bool read = jpeg.Run([&] {
        const auto common = reinterpret_cast<j_common_ptr>(info);
        const JDIMENSION width = info->output_width;
        JSAMPARRAY rows = (*info->mem->alloc_sarray)(common, JPOOL_IMAGE,
                                                     width * static_cast<JDIMENSION>(grid.pixelBytes), kBandRows);
        JSAMPROW cmykRow = nullptr;
        if (layout.form == RowForm::Cmyk) {
            cmykRow = (*info->mem->alloc_sarray)(common, JPOOL_IMAGE, width * 4, 1)[0];
        }
        band = rows;
        while (info->output_scanline < info->output_height) {
            bandFirst = info->output_scanline;
            bandFilled = 0;
            while (bandFilled < kBandRows && info->output_scanline < info->output_height) {
                JSAMPROW samples = cmykRow ? cmykRow : rows[bandFilled];
                if (jpeg_read_scanlines(info, &samples, 1) != 1) {
                    break; // cannot happen with a source that never suspends
                }
                if (cmykRow) {
                    jpeg::CmykRowToBgr(cmykRow, rows[bandFilled], width, info->saw_Adobe_marker);
                }
                bandFilled = bandFilled + 1;
            }
            ScatterBand(grid, orientation, storedWidth, storedHeight, rows, bandFirst, bandFilled);
            bandFilled = 0;
        }
        jpeg_finish_decompress(info);
    });
    if (!read) {
        if (band != nullptr && bandFilled > 0) {
            ScatterBand(grid, orientation, storedWidth, storedHeight, band, bandFirst, bandFilled);
        }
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
