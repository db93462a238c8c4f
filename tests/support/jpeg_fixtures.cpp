/*
 * Builds JPEG fixtures with libjpeg's compressor writing to memory, and decodes bytes with its
 * decompressor reading from memory. A fatal library error longjmps back to the setjmp inside
 * Compress or Decompress, which then returns false. Either way the caller keeps the message,
 * destroys the libjpeg object and frees its buffer. Samples come from a callback, one byte per
 * component, top row first. WalkMarkers steps through marker segments for FindMarker and
 * FindFrame, and WithExifOrientation inserts an APP1 segment after the first two bytes.
 */
#include "tests/support/jpeg_fixtures.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <stdexcept>

#include <jpeglib.h>

namespace testsupport {

namespace {

// An error manager that prints nothing: fatal errors jump back with their text.
struct QuietErrors {
    // pub must stay the first member, because the library hands back info->err, a pointer to pub,
    // which JumpBack casts to the whole struct.
    jpeg_error_mgr pub;
    std::jmp_buf exit;
    char message[JMSG_LENGTH_MAX];
};

[[noreturn]] void JumpBack(j_common_ptr info)
{
    auto* errors = reinterpret_cast<QuietErrors*>(info->err);
    (*info->err->format_message)(info, errors->message);
    // Never returns into the library; control resumes at the setjmp, which then yields 1.
    std::longjmp(errors->exit, 1);
}

void Silent(j_common_ptr, int) {}

void MakeQuiet(QuietErrors& errors)
{
    // The standard handlers are installed first, and then only the fatal exit and message output
    // are replaced.
    jpeg_std_error(&errors.pub);
    errors.pub.error_exit = JumpBack;
    errors.pub.emit_message = Silent;
    errors.message[0] = '\0';
}

J_COLOR_SPACE StoredSpace(JpegKind kind)
{
    switch (kind) {
    case JpegKind::Ycc: return JCS_YCbCr;
    case JpegKind::Rgb: return JCS_RGB;
    case JpegKind::Gray: return JCS_GRAYSCALE;
    case JpegKind::Cmyk: return JCS_CMYK;
    case JpegKind::Ycck: return JCS_YCCK;
    case JpegKind::Raw: return JCS_UNKNOWN;
    }
    return JCS_UNKNOWN;
}

int ComponentsOf(const JpegShape& recipe)
{
    switch (recipe.kind) {
    case JpegKind::Gray: return 1;
    case JpegKind::Ycc:
    case JpegKind::Rgb: return 3;
    case JpegKind::Cmyk:
    case JpegKind::Ycck: return 4;
    case JpegKind::Raw: return recipe.components;
    }
    return 0;
}

// Everything the compressor needs alive until it is destroyed. The step that
// can jump holds nothing with a destructor.
struct Compression {
    // Holds the buffer that jpeg_mem_dest allocates; the caller frees it with free after
    // destroying info.
    jpeg_compress_struct info{};
    QuietErrors errors{};
    unsigned char* output = nullptr;
    unsigned long outputSize = 0;
};

bool Compress(Compression& c, const JpegShape& recipe, const Bytes& samples)
{
    if (setjmp(c.errors.exit) != 0) {
        return false;
    }
    jpeg_create_compress(&c.info);
    jpeg_mem_dest(&c.info, &c.output, &c.outputSize);
    const int components = ComponentsOf(recipe);
    c.info.image_width = static_cast<JDIMENSION>(recipe.width);
    c.info.image_height = static_cast<JDIMENSION>(recipe.height);
    c.info.input_components = components;
    // The input is given in the stored space, so no colour conversion happens
    // on the way in: CMYK and YCCK samples go in as C, M, Y, K.
    c.info.in_color_space = recipe.kind == JpegKind::Ycc    ? JCS_RGB
                            : recipe.kind == JpegKind::Ycck ? JCS_CMYK
                                                          : StoredSpace(recipe.kind);
    // jpeg_set_defaults reads in_color_space, so that must be set first; jpeg_set_colorspace then
    // resets the component settings for the stored space, so the sampling factors and the Adobe
    // flag must be set after it.
    jpeg_set_defaults(&c.info);
    jpeg_set_colorspace(&c.info, StoredSpace(recipe.kind));
    if (recipe.kind == JpegKind::Cmyk || recipe.kind == JpegKind::Ycck) {
        // Overrides the Adobe marker flag that jpeg_set_colorspace has just set for these spaces.
        c.info.write_Adobe_marker = recipe.adobeMarker ? TRUE : FALSE;
    }
    if (recipe.kind == JpegKind::Ycc) {
        // Only luma's factors change and chroma keeps 1, 1, so 2, 2 gives 4:2:0.
        c.info.comp_info[0].h_samp_factor = recipe.lumaH;
        c.info.comp_info[0].v_samp_factor = recipe.lumaV;
    }
    // TRUE limits the quantisation table entries to the baseline range.
    jpeg_set_quality(&c.info, recipe.quality, TRUE);
    if (recipe.progressive) {
        jpeg_simple_progression(&c.info);
    }
    jpeg_start_compress(&c.info, TRUE);
    const std::size_t stride = static_cast<std::size_t>(recipe.width) * components;
    while (c.info.next_scanline < c.info.image_height) {
        // samples must hold height rows of width * components bytes, as MakeJpeg builds them; the
        // cast only satisfies libjpeg's non-const row type.
        JSAMPROW row = const_cast<JSAMPLE*>(samples.data() + c.info.next_scanline * stride);
        jpeg_write_scanlines(&c.info, &row, 1);
    }
    jpeg_finish_compress(&c.info);
    return true;
}

struct Decompression {
    jpeg_decompress_struct info{};
    QuietErrors errors{};
};

// Fills `result` as far as the library gets; false after a fatal error.
bool Decompress(Decompression& d, const Bytes& jpeg, JpegOutput output, JpegDecode& result)
{
    if (setjmp(d.errors.exit) != 0) {
        return false;
    }
    jpeg_create_decompress(&d.info);
    jpeg_mem_src(&d.info, jpeg.data(), static_cast<unsigned long>(jpeg.size()));
    jpeg_read_header(&d.info, TRUE);
    // Read after the header and before decoding starts, so it stays set even after a later fatal
    // error.
    result.sawAdobe = d.info.saw_Adobe_marker;
    if (output == JpegOutput::Gray236) {
        // Leaves out_color_space as the library picks it and quantises into 236 colours, which
        // come back through colormap.
        d.info.quantize_colors = TRUE;
        d.info.desired_number_of_colors = 236;
    } else {
        d.info.out_color_space = output == JpegOutput::Rgb ? JCS_RGB : JCS_CMYK;
    }
    jpeg_start_decompress(&d.info);
    result.width = static_cast<int>(d.info.output_width);
    result.height = static_cast<int>(d.info.output_height);
    result.components = d.info.output_components;
    // Zero-filled up front, so rows never reached stay zero after an error.
    result.samples.assign(static_cast<std::size_t>(result.width) * result.height * result.components, 0);
    if (d.info.colormap) {
        for (int i = 0; i < d.info.actual_number_of_colors; ++i) {
            result.colorMap.push_back(d.info.colormap[0][i]);
        }
    }
    while (d.info.output_scanline < d.info.output_height) {
        JSAMPROW row = result.samples.data() +
                       static_cast<std::size_t>(d.info.output_scanline) * result.width * result.components;
        jpeg_read_scanlines(&d.info, &row, 1);
        // Updated after every row, so after a fatal error it tells how many rows came out.
        result.rowsRead = static_cast<int>(d.info.output_scanline);
    }
    jpeg_finish_decompress(&d.info);
    return true;
}

// The length of the segment whose marker is at `at`, or 0 for markers without one.
std::size_t SegmentLength(const Bytes& jpeg, std::size_t at)
{
    const std::uint8_t code = jpeg[at + 1];
    // These marker codes stand alone, with no length field.
    if (code == 0xD8 || code == 0xD9 || (code >= 0xD0 && code <= 0xD7) || code == 0x01) {
        return 0;
    }
    if (at + 3 >= jpeg.size()) {
        // When the length field is cut short by the end of the data, the walk steps straight to
        // the end.
        return jpeg.size() - at - 2;
    }
    // The big-endian length counts its own two bytes but not the marker, so an APP1 of length 34
    // moves the walk 36 bytes.
    return static_cast<std::size_t>(jpeg[at + 2] << 8 | jpeg[at + 3]);
}

// Calls visit(offset, code) for every marker, stepping over segment bodies
// and entropy-coded data; stops when visit returns true. Returns that offset or npos.
template <typename Visit>
std::size_t WalkMarkers(const Bytes& jpeg, Visit visit)
{
    std::size_t at = 0;
    while (at + 1 < jpeg.size()) {
        // 0xFF 0x00 is a stuffed data byte and 0xFF 0xFF is fill; neither is a marker.
        if (jpeg[at] != 0xFF || jpeg[at + 1] == 0x00 || jpeg[at + 1] == 0xFF) {
            ++at; // entropy-coded data, stuffing or fill bytes
            continue;
        }
        if (visit(at, jpeg[at + 1])) {
            return at;
        }
        at += 2 + SegmentLength(jpeg, at);
    }
    return Bytes::size_type(-1);
}

} // namespace

std::uint8_t FixtureSample(int x, int y, int c)
{
    // Adds 64 on alternate 4 x 4 squares: x = 5, y = 1, c = 0 gives 65 + 7 + 0 + 64 = 136.
    const int checker = ((x / 4 + y / 4) % 2) * 64;
    return static_cast<std::uint8_t>((x * 13 + y * 7 + c * 71 + checker) & 0xFF);
}

Bytes MakeJpeg(const JpegShape& recipe)
{
    return MakeJpeg(recipe, FixtureSample);
}

Bytes MakeJpeg(const JpegShape& recipe, const JpegSampleFn& sample)
{
    const int components = ComponentsOf(recipe);
    Bytes samples;
    for (int y = 0; y < recipe.height; ++y)
        for (int x = 0; x < recipe.width; ++x)
            for (int c = 0; c < components; ++c)
                samples.push_back(sample(x, y, c));

    Compression c;
    MakeQuiet(c.errors);
    c.info.err = &c.errors.pub;
    const bool made = Compress(c, recipe, samples);
    // The message is copied before jpeg_destroy_compress, and the output is freed before any
    // throw, so the exception never carries a dangling message and the buffer is not lost.
    const std::string message = c.errors.message;
    Bytes jpeg;
    if (made) {
        jpeg.assign(c.output, c.output + c.outputSize);
    }
    jpeg_destroy_compress(&c.info);
    std::free(c.output);
    if (!made) {
        throw std::runtime_error("libjpeg could not encode the fixture: " + message);
    }
    return jpeg;
}

Bytes MakeFaithfulJpeg(int width, int height, const JpegSampleFn& sample)
{
    JpegShape recipe;
    recipe.width = width;
    recipe.height = height;
    recipe.lumaH = 1;
    recipe.lumaV = 1;
    recipe.quality = 100;
    return MakeJpeg(recipe, sample);
}

JpegDecode DecodeWithLibjpeg(const Bytes& jpeg, JpegOutput output)
{
    JpegDecode result;
    Decompression d;
    MakeQuiet(d.errors);
    d.info.err = &d.errors.pub;
    // Even after a fatal error, width, rowsRead and sawAdobe hold whatever decoding reached.
    result.complete = Decompress(d, jpeg, output, result);
    result.message = d.errors.message;
    jpeg_destroy_decompress(&d.info);
    return result;
}

std::size_t FindMarker(const Bytes& jpeg, std::uint8_t code, int n)
{
    // n counts down with each match, so n = 1 returns the second match.
    return WalkMarkers(jpeg, [&](std::size_t, std::uint8_t found) { return found == code && n-- == 0; });
}

std::size_t FindFrame(const Bytes& jpeg)
{
    return WalkMarkers(jpeg, [](std::size_t, std::uint8_t code) {
        // Codes in this range, except the three excluded ones, which are not frame markers.
        return code >= 0xC0 && code <= 0xCF && code != 0xC4 && code != 0xC8 && code != 0xCC;
    });
}

Bytes WithExifOrientation(const Bytes& jpeg, int orientation, bool motorola)
{
    Bytes tiff;
    const auto put16 = [&](unsigned v) {
        const std::uint8_t hi = static_cast<std::uint8_t>(v >> 8), lo = static_cast<std::uint8_t>(v);
        tiff.insert(tiff.end(), motorola ? std::initializer_list<std::uint8_t>{hi, lo}
                                         : std::initializer_list<std::uint8_t>{lo, hi});
    };
    const auto put32 = [&](unsigned v) {
        if (motorola) {
            put16(v >> 16);
            put16(v & 0xFFFF);
        } else {
            put16(v & 0xFFFF);
            put16(v >> 16);
        }
    };
    // The six-byte Exif prefix comes before the TIFF header; offsets inside the TIFF data, such as
    // 8 for IFD0, count from the byte-order mark.
    tiff.insert(tiff.end(), {'E', 'x', 'i', 'f', 0, 0});
    tiff.insert(tiff.end(), motorola ? std::initializer_list<std::uint8_t>{'M', 'M'}
                                     : std::initializer_list<std::uint8_t>{'I', 'I'});
    put16(42);
    put32(8); // IFD0 right after the header
    put16(1); // one entry
    put16(0x0112);
    put16(3); // SHORT
    put32(1);
    // A SHORT value fills the first two bytes of the four-byte value field, which is padded with
    // zero.
    put16(static_cast<unsigned>(orientation));
    put16(0);
    put32(0); // no next IFD
    // The segment length counts its own two bytes, so 32 bytes of payload give 34.
    const std::size_t length = tiff.size() + 2;
    // The first two bytes are kept as they are, on the assumption that they are the start-of-image
    // marker.
    Bytes result(jpeg.begin(), jpeg.begin() + 2);
    result.insert(result.end(),
                  {0xFF, 0xE1, static_cast<std::uint8_t>(length >> 8), static_cast<std::uint8_t>(length)});
    result.insert(result.end(), tiff.begin(), tiff.end());
    result.insert(result.end(), jpeg.begin() + 2, jpeg.end());
    return result;
}

} // namespace testsupport
