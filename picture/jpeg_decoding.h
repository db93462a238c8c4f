#pragma once
// What every decode of ours asks of libjpeg and does with its rows: the JPEG
// reader's full bitmap and the converter's streamed previews both set the
// decompression up here, so both get the same pixel values.

#include "picture/jpeg_source.h"
#include "picture/orientation.h"
#include "picture/raster_bitmap.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace picture::jpeg {

// Grays of a grayscale picture's colour map.
inline constexpr int kGrayLevels = 236;

// What libjpeg writes per pixel, and what the bitmap holds.
enum class RowForm {
    GrayIndexes, // 1 byte: an index into the colour map, straight into an 8-bit row
    Bgr,         // 3 bytes: blue, green, red, straight into a 24-bit row
    Cmyk,        // 4 bytes into a row buffer, converted into a 24-bit row
};

struct Layout {
    RowForm form = RowForm::Bgr;
    TRasterFormat format = rf24Bit;
    int components = 3; // bytes per pixel that libjpeg writes
};

// The layout for the colour space the header chose; none for spaces we do not decode.
std::optional<Layout> LayoutOf(J_COLOR_SPACE outColorSpace);

// Full size, block smoothing, and a 236-gray colour map for grayscale; the
// rest stays as the header left it (islow DCT, fancy upsampling, Floyd–Steinberg
// dithering). Colour comes out blue, green, red: the bitmap's own byte order.
void SetParameters(j_decompress_ptr info, RowForm form);

// Why a picture of the header's size is not decoded; nothing when it is.
std::optional<std::string> SizeProblem(const jpeg_decompress_struct& info);

// Within a step, before jpeg_read_header: keeps the markers that say how the
// picture is seen: APP1 (EXIF, its orientation) and, with `profile`, APP2
// (the ICC profile's segments).
void KeepFactMarkers(j_decompress_ptr info, bool profile);

// After the header: the orientation of the first EXIF APP1 marker kept;
// AsStored when there is none.
Orientation OrientationOf(const jpeg_decompress_struct& info);

// After the header: the ICC profile of the APP2 markers kept, its segments
// joined in their sequence order; empty when there is none or its segments
// do not make one whole (a number missing or given twice).
std::vector<std::uint8_t> IccProfileOf(j_decompress_ptr info);

// A row of libjpeg's CMYK samples into blue, green, red; `inverted` for
// files with Adobe's APP14 marker.
void CmykRowToBgr(const JSAMPLE* cmyk, std::uint8_t* bgr, JDIMENSION width, bool inverted);

} // namespace picture::jpeg
