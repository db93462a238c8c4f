// The JPEG reader: libjpeg decodes the rows straight into a device-independent
// bitmap, top to bottom, one row per call. Colour pictures become 24-bit
// blue-green-red rows, grayscale pictures 8-bit indexes into 236 dithered
// grays. Failures travel as values up to DecodeBitmap and LoadFromStream,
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

// Creates the decompression object over `data` and reads the header, image required.
Outcome ReadHeader(TJpegDecompression& jpeg, std::span<const std::uint8_t> data)
{
    const bool read = jpeg.Run([&] {
        jpeg.Create(data.data(), data.size());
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

// Starts the decompression and checks that what the library will write fits the bitmap's rows.
Outcome StartDecompress(TJpegDecompression& jpeg, const Layout& layout, const TRasterBitmap& bitmap)
{
    j_decompress_ptr info = jpeg.Info();
    if (!jpeg.Run([&] { jpeg_start_decompress(info); })) {
        return Failure{jpeg.Diagnostic()};
    }
    if (info->output_width != static_cast<JDIMENSION>(bitmap.Width()) ||
        info->output_height != static_cast<JDIMENSION>(bitmap.Height()) ||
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

struct Decoded {
    std::unique_ptr<TRasterBitmap> bitmap; // null when decoding failed before it was made
    std::string diagnostic;                // why decoding failed; empty when it went through
    std::string cutShort{};                // what the data lacked when it ended early
};

Decoded Decode(std::span<const std::uint8_t> data)
{
    TJpegDecompression jpeg;
    if (Outcome failure = ReadHeader(jpeg, data)) {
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
    auto bitmap = TRasterBitmap::CreateIndependentBitmap(static_cast<std::int32_t>(info.image_width),
                                                         static_cast<std::int32_t>(info.image_height), layout->format);
    if (bitmap->IsEmpty()) {
        return {nullptr, bitmap->Diagnostic().empty() ? "No memory" : bitmap->Diagnostic()};
    }
    Outcome failure = StartDecompress(jpeg, *layout, *bitmap);
    if (!failure) {
        CopyColorMap(info, *bitmap);
        failure = ReadRows(jpeg, *layout, *bitmap);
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
    if (Outcome failure = ReadHeader(jpeg, {data_.Data(), dataSize_})) {
        data_ = {};
        dataSize_ = 0;
        diagnostic_ = std::move(failure->diagnostic);
        return;
    }
    width_ = jpeg.Info()->image_width;
    height_ = jpeg.Info()->image_height;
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
    Decoded decoded = Decode({data_.Data(), dataSize_});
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
    decodeTried_ = false;
    diagnostic_.clear();
    cutShort_.clear();
}

} // namespace picture
