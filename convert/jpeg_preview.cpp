#include "convert/jpeg_preview.h"

#include "icon/preview_painter.h"
#include "picture/jpeg_decoding.h"
#include "picture/jpeg_source.h"
#include "platform/diagnostic.h"
#include "platform/dib_layout.h"
#include "platform/gdi.h"
#include "platform/gdi_scope.h"
#include "platform/nearest_sample.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>

namespace convert {

namespace {

using picture::TRasterBitmap;
using picture::jpeg::Layout;
using picture::jpeg::RowForm;
using picture::jpeg::TJpegDecompression;
using platform::RECT;

// One capture and the rectangle its picture is stretched into.
struct Capture {
    std::unique_ptr<TRasterBitmap> bitmap;
    platform::HDC dc{};
    RECT picture{};
};

// Picture row `source` goes to row `dest` of capture `capture`.
struct RowTarget {
    std::int64_t source;
    std::size_t capture;
    std::int32_t dest;
};

// The rows of `capture` that the stretch fills, each with the picture row it
// takes: the same pairs the blit's own span map gives for the whole picture.
void AddRowTargets(std::vector<RowTarget>& targets, std::size_t index, const Capture& capture, std::int32_t size,
                   std::int64_t pictureHeight)
{
    const RECT& r = capture.picture;
    const std::int32_t height = r.bottom - r.top;
    if (r.right - r.left <= 0 || height <= 0) {
        return;
    }
    for (std::int32_t i = 0; i < height; ++i) {
        const std::int64_t dest = std::int64_t{r.top} + i;
        const std::int64_t source = platform::NearestSourceIndex(i, pictureHeight, height);
        if (dest >= 0 && dest < size && source >= 0 && source < pictureHeight) {
            targets.push_back({source, index, static_cast<std::int32_t>(dest)});
        }
    }
}

// A picture row as a top-down DIB of one row, in the form the JPEG reader's
// bitmap holds it: 24-bit blue-green-red, or 8-bit indexes into the gray map.
struct RowDib {
    platform::BITMAPINFO info{};
    std::vector<std::uint8_t> pixels;
    std::vector<std::uint8_t> cmyk; // libjpeg's samples of a CMYK row, before conversion
};

// The bits of a pixel in the reader's bitmap: 8 for indexes into the gray map, 24 otherwise.
int BitCountOf(const Layout& layout)
{
    return layout.form == RowForm::GrayIndexes ? 8 : 24;
}

// `dib` described as width x rows pixels, top-down, in the reader's form,
// with the decoder's gray map when it quantizes.
void DescribeDib(platform::BITMAPINFO& dib, const jpeg_decompress_struct& info, const Layout& layout,
                 std::int32_t width, std::int32_t rows)
{
    const std::uint32_t colours = info.colormap ? static_cast<std::uint32_t>(info.actual_number_of_colors) : 0;
    dib.bmiHeader = platform::DibHeader(width, -rows, BitCountOf(layout), 0, platform::BI_RGB, colours);
    if (info.colormap) {
        for (int i = 0; i < info.actual_number_of_colors; ++i) {
            const std::uint8_t gray = info.colormap[0][i];
            dib.bmiColors[i] = {gray, gray, gray, 0};
        }
    }
}

void PrepareRow(RowDib& row, const jpeg_decompress_struct& info, const Layout& layout)
{
    const int bitCount = BitCountOf(layout);
    DescribeDib(row.info, info, layout, static_cast<std::int32_t>(info.output_width), 1);
    const auto bytes = static_cast<std::size_t>(platform::RowSizeOf(info.output_width, bitCount));
    row.pixels.assign(bytes, 0);
    if (layout.form == RowForm::Cmyk) {
        row.cmyk.assign(std::size_t{info.output_width} * 4, 0);
    }
}

// The next row of the picture into `row`; false after a fatal error.
bool ReadRow(TJpegDecompression& jpeg, RowDib& row, const Layout& layout)
{
    j_decompress_ptr info = jpeg.Info();
    JSAMPROW samples = layout.form == RowForm::Cmyk ? row.cmyk.data() : row.pixels.data();
    JDIMENSION read = 0;
    if (!jpeg.Run([&] { read = jpeg_read_scanlines(info, &samples, 1); }) || read != 1) {
        return false;
    }
    if (layout.form == RowForm::Cmyk) {
        picture::jpeg::CmykRowToBgr(row.cmyk.data(), row.pixels.data(), info->output_width,
                                    info->saw_Adobe_marker);
    }
    return true;
}

// Moves the decoder to picture row `row`: skipped where the library can, read
// and dropped where every row must pass through it.
bool MoveTo(TJpegDecompression& jpeg, RowDib& scratch, const Layout& layout, JDIMENSION row)
{
    j_decompress_ptr info = jpeg.Info();
    if (info->output_scanline >= row) {
        return true;
    }
    if (layout.form != RowForm::GrayIndexes) {
        JDIMENSION skipped = 0;
        const JDIMENSION count = row - info->output_scanline;
        return jpeg.Run([&] { skipped = jpeg_skip_scanlines(info, count); }) && skipped == count;
    }
    while (info->output_scanline < row) {
        if (!ReadRow(jpeg, scratch, layout)) {
            return false;
        }
    }
    return true;
}

// `capture` made `size` pixels square, with the preview's frame for a
// width x height picture painted on `brush` and the rectangle it leaves for the picture.
platform::Outcome FrameCapture(Capture& capture, int size, std::int32_t width, std::int32_t height,
                               platform::HBRUSH brush)
{
    capture.bitmap = TRasterBitmap::CreateDeviceBitmap(size, size);
    platform::TCanvas* const canvas = capture.bitmap ? capture.bitmap->GetCanvas() : nullptr;
    if (canvas == nullptr) {
        return platform::Failure{"cannot make a capture of " + std::to_string(size) + " pixels"};
    }
    capture.dc = canvas->Handle();
    capture.picture = icon::PaintPreviewFrame(capture.dc, RECT{0, 0, size, size}, width, height, brush);
    return std::nullopt;
}

// Starts decoding `input`, its rows the picture's, with `row` made ready for them.
platform::Outcome StartDecoding(JpegInput& input, RowDib& row)
{
    TJpegDecompression& jpeg = input.jpeg;
    jpeg_decompress_struct& info = *jpeg.Info();
    if (!jpeg.Run([&] { jpeg_start_decompress(&info); })) {
        return platform::Failure{platform::Explained("cannot start decoding", jpeg.Diagnostic())};
    }
    if (info.output_width != info.image_width || info.output_height != info.image_height ||
        info.output_components != input.layout.components) {
        return platform::Failure{"the decoder's rows are not the picture's"};
    }
    PrepareRow(row, info, input.layout);
    return std::nullopt;
}

// Picture row `source` decoded into `row`, the rows before it skipped.
platform::Outcome DecodeRow(JpegInput& input, RowDib& row, JDIMENSION source)
{
    TJpegDecompression& jpeg = input.jpeg;
    if (!MoveTo(jpeg, row, input.layout, source) || !ReadRow(jpeg, row, input.layout)) {
        return platform::Failure{platform::Explained("cannot decode row " + std::to_string(source),
                                                     jpeg.Diagnostic())};
    }
    return std::nullopt;
}

// A capture of each size with the preview's frame painted on `background`,
// and, in `targets`, the picture rows each needs, in the order they are decoded.
platform::Expected<std::vector<Capture>> FramedCaptures(std::span<const int> sizes, std::int32_t width,
                                                        std::int32_t height, platform::COLORREF background,
                                                        std::vector<RowTarget>& targets)
{
    const platform::UniqueBrush brush = platform::SolidBrushOf(platform::ResolveColor(background));
    std::vector<Capture> captures;
    for (const int size : sizes) {
        Capture capture;
        if (platform::Outcome framed = FrameCapture(capture, size, width, height, brush.Get())) {
            return *framed;
        }
        AddRowTargets(targets, captures.size(), capture, size, height);
        captures.push_back(std::move(capture));
    }
    std::stable_sort(targets.begin(), targets.end(),
                     [](const RowTarget& a, const RowTarget& b) { return a.source < b.source; });
    return captures;
}

// Decodes the rows `targets` name, each stretched into its captures. The rows
// below the last one sampled are never decoded: the decompression object is
// destroyed without finishing.
platform::Outcome PaintRows(JpegInput& input, const std::vector<Capture>& captures,
                            const std::vector<RowTarget>& targets)
{
    RowDib row;
    if (platform::Outcome started = StartDecoding(input, row)) {
        return started;
    }
    for (std::size_t t = 0; t < targets.size();) {
        const auto source = static_cast<JDIMENSION>(targets[t].source);
        if (platform::Outcome decoded = DecodeRow(input, row, source)) {
            return decoded;
        }
        for (; t < targets.size() && targets[t].source == source; ++t) {
            const Capture& capture = captures[targets[t].capture];
            const RECT& r = capture.picture;
            platform::StretchDIBits(capture.dc, r.left, targets[t].dest, r.right - r.left, 1, 0, 0, input.width, 1,
                                    row.pixels.data(), &row.info, platform::DIB_RGB_COLORS, platform::SRCCOPY);
        }
    }
    return std::nullopt;
}

// A picture seen turned: each capture's fitted rectangle is sampled from the
// upright picture as the stretch samples it, gathered into a small DIB of
// its own size and blitted 1:1. The stored rows give the DIB's rows for
// orientations 1 to 4 and its columns for 5 to 8; only the stored rows some
// sample falls on are decoded, as many as the unturned picture needs.
struct TurnedCapture {
    Capture capture;
    platform::BITMAPINFO info{};
    std::vector<std::uint8_t> pixels; // top-down rows of the fitted rectangle's size
    std::ptrdiff_t rowBytes = 0;
    // Along each line the stored row fills (a DIB row, or a column when the
    // sides swap): the stored column each of its pixels takes.
    std::vector<std::int32_t> storedColumns;
};

// Stored row `source` fills line `line` (a row or column of the capture's DIB).
struct LineTarget {
    std::int64_t source;
    std::size_t capture;
    std::int32_t line;
};

void PrepareTurnedDib(TurnedCapture& turned, const jpeg_decompress_struct& info, const Layout& layout)
{
    const RECT& r = turned.capture.picture;
    const std::int32_t width = r.right - r.left;
    const std::int32_t height = r.bottom - r.top;
    DescribeDib(turned.info, info, layout, width, height);
    turned.rowBytes = static_cast<std::ptrdiff_t>(platform::RowSizeOf(width, BitCountOf(layout)));
    turned.pixels.assign(static_cast<std::size_t>(turned.rowBytes) * static_cast<std::size_t>(height), 0);
}

// The captures framed for the upright picture, each with the stored columns
// of its lines, and in `targets` the stored rows they need, in decoding order.
platform::Expected<std::vector<TurnedCapture>> FramedTurnedCaptures(const JpegInput& input,
                                                                    std::span<const int> sizes,
                                                                    platform::COLORREF background,
                                                                    std::vector<LineTarget>& targets)
{
    const picture::Orientation orientation = input.orientation;
    const picture::TurnedSize upright = picture::TurnedSizeOf(orientation, input.width, input.height);
    const bool swaps = picture::SwapsSides(orientation);
    const platform::UniqueBrush brush = platform::SolidBrushOf(platform::ResolveColor(background));
    std::vector<TurnedCapture> captures;
    for (const int size : sizes) {
        TurnedCapture turned;
        if (platform::Outcome framed =
                FrameCapture(turned.capture, size, upright.width, upright.height, brush.Get())) {
            return *framed;
        }
        const RECT& r = turned.capture.picture;
        const std::int32_t width = r.right - r.left;
        const std::int32_t height = r.bottom - r.top;
        if (width > 0 && height > 0) {
            // Upright column l takes upright source column sx(l), row m takes sy(m).
            auto sourceX = [&](std::int32_t l) {
                return static_cast<std::int32_t>(platform::NearestSourceIndex(l, upright.width, width));
            };
            auto sourceY = [&](std::int32_t m) {
                return static_cast<std::int32_t>(platform::NearestSourceIndex(m, upright.height, height));
            };
            auto stored = [&](std::int32_t x, std::int32_t y) {
                return picture::StoredPointOf(orientation, input.width, input.height, x, y);
            };
            // Lines run across the DIB's rows (1 to 4) or down its columns (5 to 8).
            const std::int32_t lines = swaps ? width : height;
            const std::int32_t along = swaps ? height : width;
            const std::int32_t lineStart = swaps ? r.left : r.top;
            turned.storedColumns.resize(static_cast<std::size_t>(along));
            for (std::int32_t k = 0; k < along; ++k) {
                turned.storedColumns[static_cast<std::size_t>(k)] =
                    swaps ? stored(0, sourceY(k)).x : stored(sourceX(k), 0).x;
            }
            for (std::int32_t line = 0; line < lines; ++line) {
                const std::int64_t dest = std::int64_t{lineStart} + line;
                if (dest < 0 || dest >= size) {
                    continue; // clipped away: no row needs decoding for it
                }
                const std::int32_t source = swaps ? stored(sourceX(line), 0).y : stored(0, sourceY(line)).y;
                targets.push_back({source, captures.size(), line});
            }
        }
        captures.push_back(std::move(turned));
    }
    std::stable_sort(targets.begin(), targets.end(),
                     [](const LineTarget& a, const LineTarget& b) { return a.source < b.source; });
    return captures;
}

platform::Outcome PaintTurnedRows(JpegInput& input, std::vector<TurnedCapture>& captures,
                                  const std::vector<LineTarget>& targets)
{
    RowDib row;
    if (platform::Outcome started = StartDecoding(input, row)) {
        return started;
    }
    for (TurnedCapture& turned : captures) {
        PrepareTurnedDib(turned, *input.jpeg.Info(), input.layout);
    }
    const bool swaps = picture::SwapsSides(input.orientation);
    const std::ptrdiff_t pixelBytes = BitCountOf(input.layout) / 8;
    for (std::size_t t = 0; t < targets.size();) {
        const auto source = static_cast<JDIMENSION>(targets[t].source);
        if (platform::Outcome decoded = DecodeRow(input, row, source)) {
            return decoded;
        }
        for (; t < targets.size() && targets[t].source == source; ++t) {
            TurnedCapture& turned = captures[targets[t].capture];
            // A line across a row steps a pixel at a time; down a column, a row at a time.
            std::uint8_t* out = turned.pixels.data() + (swaps ? targets[t].line * pixelBytes
                                                              : targets[t].line * turned.rowBytes);
            const std::ptrdiff_t step = swaps ? turned.rowBytes : pixelBytes;
            for (const std::int32_t column : turned.storedColumns) {
                std::memcpy(out, row.pixels.data() + column * pixelBytes, static_cast<std::size_t>(pixelBytes));
                out += step;
            }
        }
    }
    for (const TurnedCapture& turned : captures) {
        const RECT& r = turned.capture.picture;
        const std::int32_t width = r.right - r.left;
        const std::int32_t height = r.bottom - r.top;
        if (width > 0 && height > 0) {
            platform::StretchDIBits(turned.capture.dc, r.left, r.top, width, height, 0, 0, width, height,
                                    turned.pixels.data(), &turned.info, platform::DIB_RGB_COLORS,
                                    platform::SRCCOPY);
        }
    }
    return std::nullopt;
}

platform::Expected<JpegCaptures> PaintTurnedPreviews(JpegInput& input, std::span<const int> sizes,
                                                     platform::COLORREF background)
{
    std::vector<LineTarget> targets;
    platform::Expected<std::vector<TurnedCapture>> captures =
        FramedTurnedCaptures(input, sizes, background, targets);
    if (!captures) {
        return platform::Failure{captures.Diagnostic()};
    }
    if (const platform::Outcome painted = PaintTurnedRows(input, *captures, targets)) {
        return *painted;
    }
    JpegCaptures bitmaps;
    for (TurnedCapture& turned : *captures) {
        bitmaps.push_back(std::move(turned.capture.bitmap));
    }
    return bitmaps;
}

} // namespace

platform::Expected<JpegCaptures> PaintJpegPreviews(JpegInput& input, std::span<const int> sizes,
                                                   platform::COLORREF background)
{
    picture::jpeg::SetParameters(input.jpeg.Info(), input.layout.form);
    if (input.orientation != picture::Orientation::AsStored) {
        return PaintTurnedPreviews(input, sizes, background);
    }
    std::vector<RowTarget> targets;
    platform::Expected<std::vector<Capture>> captures =
        FramedCaptures(sizes, input.width, input.height, background, targets);
    if (!captures) {
        return platform::Failure{captures.Diagnostic()};
    }
    if (const platform::Outcome painted = PaintRows(input, *captures, targets)) {
        return *painted;
    }
    JpegCaptures bitmaps;
    for (Capture& capture : *captures) {
        bitmaps.push_back(std::move(capture.bitmap));
    }
    return bitmaps;
}

} // namespace convert
