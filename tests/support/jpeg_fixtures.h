#pragma once
// JPEG pictures for tests, encoded in memory with libjpeg's compressor from a
// few parameters, and a plain libjpeg decode of any bytes that tests compare
// the reader with. The decode uses libjpeg's own memory source and nothing of
// the reader.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace testsupport {

using Bytes = std::vector<std::uint8_t>;

enum class JpegKind {
    Ycc,  // three components, YCbCr-coded, 4:2:0 (the library's default)
    Rgb,  // three components stored as red, green, blue
    Gray, // one component
    Cmyk, // four components stored as they are
    Ycck, // four components, the first three YCbCr-coded
    Raw,  // `components` components in no known colour space
};

struct JpegShape {
    int width = 16;
    int height = 16;
    JpegKind kind = JpegKind::Ycc;
    bool progressive = false;
    // CMYK and YCCK only: write Adobe's APP14 marker (libjpeg's default for them),
    // which tells readers the samples are stored inverted.
    bool adobeMarker = true;
    int components = 2; // Raw only
    // Ycc only: the sampling factors of the luma component against both chroma
    // components: 2, 2 is 4:2:0 (the library's default), 2, 1 is 4:2:2, 1, 1 is 4:4:4.
    int lumaH = 2;
    int lumaV = 2;
    int quality = 85;
};

// Sample c of the pixel at column x, row y (from the top) that the fixtures encode:
// gradients with a checkerboard on top, so blocks have edges and detail.
std::uint8_t FixtureSample(int x, int y, int c);

// The JPEG file the fixture describes.
Bytes MakeJpeg(const JpegShape& recipe);

// Sample c of the pixel at column x, row y (from the top).
using JpegSampleFn = std::function<std::uint8_t(int x, int y, int c)>;

// The same with the samples `sample` gives in place of FixtureSample's.
Bytes MakeJpeg(const JpegShape& recipe, const JpegSampleFn& sample);

// A width x height colour JPEG of `sample`, 4:4:4 at quality 100: a block of
// equal pixels decodes to those pixels wherever it stands.
Bytes MakeFaithfulJpeg(int width, int height, const JpegSampleFn& sample);

// What plain libjpeg makes of some bytes.
enum class JpegOutput {
    Rgb,     // out_color_space JCS_RGB
    Cmyk,    // out_color_space JCS_CMYK
    Gray236, // grayscale quantised to 236 grays (indexes, with the colour map)
};

struct JpegDecode {
    bool complete = false; // no fatal error; otherwise `message` says which
    std::string message;
    int width = 0;
    int height = 0;
    int components = 0;      // bytes per pixel in `samples`
    int rowsRead = 0;        // rows delivered before the end or the error
    bool sawAdobe = false;   // the header had Adobe's APP14 marker
    std::vector<std::uint8_t> samples;  // width * components per row, top row first; rows not read are zero
    std::vector<std::uint8_t> colorMap; // Gray236: the gray of each index

    const std::uint8_t* Pixel(int x, int y) const
    {
        return samples.data() + (static_cast<std::size_t>(y) * width + x) * components;
    }
};

// Decodes with the library's defaults (full size, islow DCT, fancy upsampling,
// block smoothing, Floyd–Steinberg dithering) into the output asked for;
// warnings are dropped.
JpegDecode DecodeWithLibjpeg(const Bytes& jpeg, JpegOutput output);

// The same JPEG file with an EXIF APP1 marker right after its start whose
// only tag is the orientation `orientation` (1 to 8 as cameras write it;
// anything else as given), in the big-endian byte order when `motorola`.
Bytes WithExifOrientation(const Bytes& jpeg, int orientation, bool motorola = false);

// Offset of the n-th (from 0) marker 0xFF `code` outside entropy-coded data, or npos.
std::size_t FindMarker(const Bytes& jpeg, std::uint8_t code, int n = 0);
// Offset of the first start-of-frame marker (any SOFn), or npos.
std::size_t FindFrame(const Bytes& jpeg);

} // namespace testsupport
