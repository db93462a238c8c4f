/*
 * Writes the synthetic benchmark inputs: one photo-like picture as JPEG, PNG or PPM, and a
 * gradient BMP. Each photo writer builds its own PhotoRows and asks for rows from the top down.
 * Because the noise generator starts from the same seed in each, all formats get identical
 * colours. The PNG writer adds a computed alpha per pixel, and the BMP is drawn from simple
 * formulas instead.
 */
#include "bench/bench_inputs.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <vector>

#include <jpeglib.h>
#include <spng.h>

namespace bench {

namespace {

// std::clamp bounds the value to [0, 255] before the cast, which then truncates: 254.9 becomes
// 254, -3.0 becomes 0 and 300.0 becomes 255.
std::uint8_t Clamp(double value) { return static_cast<std::uint8_t>(std::clamp(value, 0.0, 255.0)); }

template <typename T>
void Put(std::ofstream& out, T value)
{
    out.write(reinterpret_cast<const char*>(&value), sizeof value);
}

// The photo's colours, row by row: gradients and waves in every channel with
// noise on top, the same for every format.
class PhotoRows {
public:
    // The waves are computed once per column and once per row, so Row only looks them up. sin(x *
    // 12 / width) * 40 lies in [-40, 40], and cos(y * 9 / height) * 35 lies in [-35, 35].
    PhotoRows(int width, int height) : width_(width), height_(height), waveX_(Size(width)), waveY_(Size(height))
    {
        for (int x = 0; x < width; ++x) {
            waveX_[Size(x)] = std::sin(x * 12.0 / width) * 40.0;
        }
        for (int y = 0; y < height; ++y) {
            waveY_[Size(y)] = std::cos(y * 9.0 / height) * 35.0;
        }
    }

    // Row `y` (rows in order) into `out`, `channels` bytes a pixel: red, green, blue first.
    void Row(int y, std::uint8_t* out, int channels)
    {
        for (int x = 0; x < width_; ++x) {
            const double u = static_cast<double>(x) / width_, v = static_cast<double>(y) / height_;
            const double wx = waveX_[Size(x)], wy = waveY_[Size(y)];
            std::uint8_t* p = out + Size(x) * Size(channels);
            // Noise is drawn three times per pixel, in red, green, blue order, and it advances
            // shared state. A row therefore depends on every row drawn before it, so rows must be
            // requested from 0 upward. With `channels` 4, the fourth byte is left for the caller.
            p[0] = Clamp(60 + 150 * u + wy + Noise());
            p[1] = Clamp(40 + 120 * v + wx + Noise());
            p[2] = Clamp(200 - 120 * u * v + (wx - wy) / 2 + Noise());
        }
    }

private:
    static std::size_t Size(int value) { return static_cast<std::size_t>(value); }
    // A xorshift step on a 32-bit state with shifts 13, 17 and 5. The remainder mod 33, minus 16,
    // gives an offset in [-16, 16].
    int Noise()
    {
        noise_ ^= noise_ << 13;
        noise_ ^= noise_ >> 17;
        noise_ ^= noise_ << 5;
        return static_cast<int>(noise_ % 33) - 16;
    }

    int width_, height_;
    std::vector<double> waveX_, waveY_;
    std::uint32_t noise_ = 0x9E3779B9u;
};

std::FILE* OpenOrExit(const std::filesystem::path& path)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        std::perror(path.c_str());
        std::exit(2);
    }
    return file;
}

// The alpha of pixel x, y: an ellipse with a soft edge, and a half-transparent band across the top.
std::uint8_t ShapeAlpha(int x, int y, int width, int height)
{
    // The top tenth of rows is a flat half-transparent band whatever the ellipse does; with height
    // 4096 that is rows 0 to 408.
    if (y < height / 10) {
        return 128;
    }
    const double dx = (x + 0.5 - width / 2.0) / (width * 0.45), dy = (y + 0.5 - height / 2.0) / (height * 0.42);
    // The root is 1 on the ellipse's edge. Alpha reaches 255 at a normalised radius of 0.975 or
    // less and is 0 from radius 1 outward; at radius 0.99, edge is 0.4 and alpha is 102.
    const double edge = (1.0 - std::sqrt(dx * dx + dy * dy)) * 40.0; // about 1/40 of the radius soft
    return Clamp(edge * 255.0);
}

} // namespace

void WritePhotoJpeg(const std::filesystem::path& path, int width, int height, int quality,
                    const CameraMarkers& markers)
{
    std::FILE* file = OpenOrExit(path);
    // libjpeg's standard error manager ends the process on any error, which is why the compression
    // calls below return nothing to check.
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    jpeg_stdio_dest(&info, file);
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    // libjpeg accepts markers only between jpeg_start_compress and the first jpeg_write_scanlines,
    // so they are written here.
    if (markers.orientation != 0) {
        // "Exif\0\0", then a big-endian TIFF block whose one entry is the orientation.
        const JOCTET exif[] = {'E', 'x', 'i', 'f', 0, 0, 'M', 'M', 0, 42, 0, 0, 0, 8, 0, 1, 0x01, 0x12, 0, 3,
                               0, 0, 0, 1, 0, static_cast<JOCTET>(markers.orientation), 0, 0, 0, 0, 0, 0};
        jpeg_write_marker(&info, JPEG_APP0 + 1, exif, sizeof exif);
    }
    if (!markers.iccProfile.empty()) {
        jpeg_write_icc_profile(&info, markers.iccProfile.data(), static_cast<unsigned>(markers.iccProfile.size()));
    }

    PhotoRows photo(width, height);
    std::vector<JSAMPLE> row(static_cast<std::size_t>(width) * 3);
    for (int y = 0; y < height; ++y) {
        photo.Row(y, row.data(), 3);
        JSAMPROW rows[] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::fclose(file);
}

void WritePhotoPng(const std::filesystem::path& path, int width, int height)
{
    std::FILE* file = OpenOrExit(path);
    spng_ctx* const png = spng_ctx_new(SPNG_CTX_ENCODER);
    spng_ihdr header{};
    header.width = static_cast<std::uint32_t>(width);
    header.height = static_cast<std::uint32_t>(height);
    header.bit_depth = 8;
    header.color_type = SPNG_COLOR_TYPE_TRUECOLOR_ALPHA;
    PhotoRows photo(width, height);
    std::vector<std::uint8_t> row(static_cast<std::size_t>(width) * 4);
    // Each step runs only if every earlier one returned 0, so `error` keeps the first failure and
    // the remaining setup is skipped.
    int error = spng_set_png_file(png, file);
    error = error != 0 ? error : spng_set_ihdr(png, &header);
    error = error != 0 ? error : spng_set_option(png, SPNG_IMG_COMPRESSION_LEVEL, 6);
    // With a null image and SPNG_ENCODE_PROGRESSIVE, this call only starts the image, and the rows
    // come one at a time from spng_encode_row. SPNG_ENCODE_FINALIZE makes the last row also write
    // the end of the file.
    error = error != 0 ? error
                       : spng_encode_image(png, nullptr, 0, SPNG_FMT_PNG,
                                           SPNG_ENCODE_PROGRESSIVE | SPNG_ENCODE_FINALIZE);
    for (int y = 0; y < height && error == 0; ++y) {
        photo.Row(y, row.data(), 4);
        for (int x = 0; x < width; ++x) {
            row[static_cast<std::size_t>(x) * 4 + 3] = ShapeAlpha(x, y, width, height);
        }
        error = spng_encode_row(png, row.data(), row.size());
    }
    // The last row ends the picture.
    if (error != 0 && error != SPNG_EOI) {
        std::cerr << path.string() << ": " << spng_strerror(error) << "\n";
        std::exit(2);
    }
    spng_ctx_free(png);
    std::fclose(file);
}

void WritePhotoPpm(const std::filesystem::path& path, int width, int height)
{
    std::ofstream out(path, std::ios::binary);
    out << "P6\n" << width << " " << height << "\n255\n";
    PhotoRows photo(width, height);
    std::vector<std::uint8_t> row(static_cast<std::size_t>(width) * 3);
    for (int y = 0; y < height; ++y) {
        photo.Row(y, row.data(), 3);
        out.write(reinterpret_cast<const char*>(row.data()), static_cast<std::streamsize>(row.size()));
    }
    // Stream errors stick, so this single check after flushing also catches a failed open or any
    // earlier failed write.
    if (!out.flush()) {
        std::cerr << path.string() << ": cannot be written\n";
        std::exit(2);
    }
}

void WriteBmp(const std::filesystem::path& path, int width, int height)
{
    // Each BMP row is padded up to a multiple of 4 bytes. Width 5 gives 15 bytes, rounded to 16;
    // width 640 gives 1920, which is already aligned.
    const std::uint32_t stride = (static_cast<std::uint32_t>(width) * 3 + 3) / 4 * 4;
    const std::uint32_t imageSize = stride * static_cast<std::uint32_t>(height);
    std::ofstream out(path, std::ios::binary);
    out.write("BM", 2);
    // 54 is the number of bytes written before the pixels: 14 from "BM" through the data offset,
    // plus the 40-byte header whose size is written next.
    Put<std::uint32_t>(out, 54 + imageSize);
    Put<std::uint32_t>(out, 0);
    Put<std::uint32_t>(out, 54);
    Put<std::uint32_t>(out, 40);
    Put<std::int32_t>(out, width);
    Put<std::int32_t>(out, height);
    Put<std::uint16_t>(out, 1);
    Put<std::uint16_t>(out, 24);
    Put<std::uint32_t>(out, 0);
    Put<std::uint32_t>(out, imageSize);
    Put<std::int32_t>(out, 2835);
    Put<std::int32_t>(out, 2835);
    Put<std::uint32_t>(out, 0);
    Put<std::uint32_t>(out, 0);
    std::vector<char> row(stride, 0);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Pixels are stored blue, green, red. Padding bytes stay zero because only the first
            // width * 3 bytes change from row to row.
            row[static_cast<std::size_t>(x) * 3] = static_cast<char>(x * 255 / width);
            row[static_cast<std::size_t>(x) * 3 + 1] = static_cast<char>(y * 255 / height);
            row[static_cast<std::size_t>(x) * 3 + 2] = static_cast<char>((x + y) & 0xFF);
        }
        out.write(row.data(), static_cast<std::streamsize>(stride));
    }
}

} // namespace bench
