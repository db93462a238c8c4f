#include "bench/bench_inputs.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <vector>

#include <jpeglib.h>

namespace bench {

namespace {

std::uint8_t Clamp(double value) { return static_cast<std::uint8_t>(std::clamp(value, 0.0, 255.0)); }

template <typename T>
void Put(std::ofstream& out, T value)
{
    out.write(reinterpret_cast<const char*>(&value), sizeof value);
}

} // namespace

void WritePhotoJpeg(const std::filesystem::path& path, int width, int height, int quality)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        std::perror(path.c_str());
        std::exit(2);
    }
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

    std::vector<double> waveX(static_cast<std::size_t>(width)), waveY(static_cast<std::size_t>(height));
    for (int x = 0; x < width; ++x) {
        waveX[static_cast<std::size_t>(x)] = std::sin(x * 12.0 / width) * 40.0;
    }
    for (int y = 0; y < height; ++y) {
        waveY[static_cast<std::size_t>(y)] = std::cos(y * 9.0 / height) * 35.0;
    }
    std::uint32_t noise = 0x9E3779B9u;
    const auto next = [&noise] {
        noise ^= noise << 13;
        noise ^= noise >> 17;
        noise ^= noise << 5;
        return static_cast<int>(noise % 33) - 16;
    };
    std::vector<JSAMPLE> row(static_cast<std::size_t>(width) * 3);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const double u = static_cast<double>(x) / width, v = static_cast<double>(y) / height;
            const double wx = waveX[static_cast<std::size_t>(x)], wy = waveY[static_cast<std::size_t>(y)];
            JSAMPLE* p = &row[static_cast<std::size_t>(x) * 3];
            p[0] = Clamp(60 + 150 * u + wy + next());
            p[1] = Clamp(40 + 120 * v + wx + next());
            p[2] = Clamp(200 - 120 * u * v + (wx - wy) / 2 + next());
        }
        JSAMPROW rows[] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::fclose(file);
}

void WriteBmp(const std::filesystem::path& path, int width, int height)
{
    const std::uint32_t stride = (static_cast<std::uint32_t>(width) * 3 + 3) / 4 * 4;
    const std::uint32_t imageSize = stride * static_cast<std::uint32_t>(height);
    std::ofstream out(path, std::ios::binary);
    out.write("BM", 2);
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
            row[static_cast<std::size_t>(x) * 3] = static_cast<char>(x * 255 / width);
            row[static_cast<std::size_t>(x) * 3 + 1] = static_cast<char>(y * 255 / height);
            row[static_cast<std::size_t>(x) * 3 + 2] = static_cast<char>((x + y) & 0xFF);
        }
        out.write(row.data(), static_cast<std::streamsize>(stride));
    }
}

} // namespace bench
