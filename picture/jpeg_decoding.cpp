#include "picture/jpeg_decoding.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

namespace picture::jpeg {

namespace {

// The largest picture decoded, in pixels (for example 16384 × 8192). A header
// costs a few bytes whatever size it declares, and libjpeg accepts up to
// 65500 × 65500: without a limit a tiny file could ask for a 12 GB bitmap.
// Pictures above it fail before anything is allocated.
constexpr std::uint64_t kMaxPixels = std::uint64_t{1} << 27;
// The most memory libjpeg may take for its own work areas: enough for the
// coefficients of a progressive picture of kMaxPixels in four full-resolution
// components (2 bytes each); past it the library fails instead of allocating.
constexpr long kMaxWorkMemory = 1280L << 20;
// The most scans of a progressive picture decoded. Each scan visits every
// block of the picture, and a few bytes can code a scan of a huge picture, so
// without a limit the time would grow with the file's size times the
// picture's; encoders write about ten. The same limit as libjpeg-turbo's own
// TurboJPEG interface sets when asked to limit scans.
constexpr int kMaxScans = 500;

void StopEndlessScans(j_common_ptr common)
{
    const auto* info = reinterpret_cast<j_decompress_ptr>(common);
    if (common->is_decompressor && info->input_scan_number > kMaxScans)
        FailLibraryCall(common, "Progressive picture with more than 500 scans");
}

// Paper left uncovered by an ink, 0 (full ink) to 255 (none). Adobe's programs
// store CMYK inverted, 255 meaning no ink, and mark such files with their APP14
// marker; other writers store the amount of ink.
unsigned Paper(JSAMPLE sample, bool inverted) { return inverted ? sample : 255u - sample; }

// 255 · (1 − ink) · (1 − black), rounded.
std::uint8_t Mix(unsigned paper, unsigned blackPaper) { return static_cast<std::uint8_t>((paper * blackPaper + 127) / 255); }

} // namespace

std::optional<Layout> LayoutOf(J_COLOR_SPACE outColorSpace)
{
    switch (outColorSpace) {
    case JCS_GRAYSCALE: return Layout{RowForm::GrayIndexes, rf8Bit, 1};
    case JCS_RGB: return Layout{RowForm::Bgr, rf24Bit, 3};
    // Deliberate mend: CMYK and YCCK pictures (libjpeg gives CMYK for both)
    // become 24-bit colour. Their raw C, M, Y, K samples in a 32-bit bitmap
    // would be drawn as blue, green, red and show the wrong colours.
    case JCS_CMYK: return Layout{RowForm::Cmyk, rf24Bit, 4};
    default: return std::nullopt;
    }
}

void SetParameters(j_decompress_ptr info, RowForm form)
{
    info->scale_num = 1;
    info->scale_denom = 1;
    info->do_block_smoothing = TRUE;
    if (form == RowForm::GrayIndexes) {
        info->quantize_colors = TRUE;
        info->desired_number_of_colors = kGrayLevels;
    }
    if (form == RowForm::Bgr) {
        info->out_color_space = JCS_EXT_BGR;
    }
    info->mem->max_memory_to_use = kMaxWorkMemory;
    // Lives as long as the decompression object, in its permanent pool.
    void* memory = (*info->mem->alloc_small)(reinterpret_cast<j_common_ptr>(info), JPOOL_PERMANENT,
                                             sizeof(jpeg_progress_mgr));
    auto* progress = new (memory) jpeg_progress_mgr{};
    progress->progress_monitor = StopEndlessScans;
    info->progress = progress;
}

std::optional<std::string> SizeProblem(const jpeg_decompress_struct& info)
{
    const std::uint64_t pixels = std::uint64_t{info.image_width} * info.image_height;
    if (pixels > kMaxPixels) {
        return "Picture of " + std::to_string(info.image_width) + " x " + std::to_string(info.image_height) +
               " pixels is larger than the " + std::to_string(kMaxPixels) + " pixels decoded";
    }
    return std::nullopt;
}

void KeepFactMarkers(j_decompress_ptr info, bool profile)
{
    constexpr unsigned kLongestMarker = 0xFFFF;
    jpeg_save_markers(info, JPEG_APP0 + 1, kLongestMarker);
    if (profile) {
        jpeg_save_markers(info, JPEG_APP0 + 2, kLongestMarker);
    }
}

Orientation OrientationOf(const jpeg_decompress_struct& info)
{
    static constexpr char kExif[] = "Exif\0";
    for (jpeg_saved_marker_ptr marker = info.marker_list; marker != nullptr; marker = marker->next) {
        if (marker->marker == JPEG_APP0 + 1 && marker->data_length >= sizeof kExif &&
            std::memcmp(marker->data, kExif, sizeof kExif) == 0) {
            return ExifOrientation({marker->data, marker->data_length});
        }
    }
    return Orientation::AsStored;
}

std::vector<std::uint8_t> IccProfileOf(j_decompress_ptr info)
{
    JOCTET* data = nullptr;
    unsigned length = 0;
    // libjpeg-turbo's own joining checks each segment's number and count.
    if (!jpeg_read_icc_profile(info, &data, &length) || data == nullptr) {
        return {};
    }
    const std::unique_ptr<JOCTET, decltype(&std::free)> owned(data, &std::free);
    return std::vector<std::uint8_t>(data, data + length);
}

void CmykRowToBgr(const JSAMPLE* cmyk, std::uint8_t* bgr, JDIMENSION width, bool inverted)
{
    for (JDIMENSION x = 0; x < width; ++x, cmyk += 4, bgr += 3) {
        const unsigned black = Paper(cmyk[3], inverted);
        bgr[0] = Mix(Paper(cmyk[2], inverted), black);
        bgr[1] = Mix(Paper(cmyk[1], inverted), black);
        bgr[2] = Mix(Paper(cmyk[0], inverted), black);
    }
}

} // namespace picture::jpeg
