/*
 * Converts 8-bit RGB or RGBA pixels to sRGB for a profile made of three tone curves and a matrix.
 * For reads the curves into 256-entry linear tables, folds both profiles' primaries into one float
 * matrix, and builds an encoding table; it returns null when any check, tag or matrix fails.
 * Convert only reads these tables.
 */
#include "colour/matrix_shaper.h"

#include <algorithm>
#include <cmath>

namespace colour {

namespace {

using Matrix = std::array<std::array<double, 3>, 3>;

// The primaries' XYZ as the columns of a matrix; false when a tag is missing.
bool PrimariesOf(cmsHPROFILE profile, Matrix& primaries)
{
    // Columns come in red, green, blue order and rows are X, Y, Z, so the matrix maps linear RGB
    // to XYZ.
    const cmsTagSignature tags[] = {cmsSigRedColorantTag, cmsSigGreenColorantTag, cmsSigBlueColorantTag};
    for (std::size_t column = 0; column < 3; ++column) {
        const auto* xyz = static_cast<const cmsCIEXYZ*>(cmsReadTag(profile, tags[column]));
        if (xyz == nullptr) {
            return false;
        }
        primaries[0][column] = xyz->X;
        primaries[1][column] = xyz->Y;
        primaries[2][column] = xyz->Z;
    }
    return true;
}

Matrix Multiply(const Matrix& a, const Matrix& b)
{
    Matrix product{};
    for (std::size_t i = 0; i < 3; ++i)
        for (std::size_t j = 0; j < 3; ++j)
            for (std::size_t k = 0; k < 3; ++k)
                product[i][j] += a[i][k] * b[k][j];
    return product;
}

// The inverse; false when the matrix has none.
bool Invert(const Matrix& m, Matrix& inverse)
{
    const double det = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
                       m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                       m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
    // A singular or nearly singular matrix, or one with a NaN or infinite entry, is refused rather
    // than divided by.
    if (!std::isfinite(det) || std::fabs(det) < 1e-12) {
        return false;
    }
    for (std::size_t i = 0; i < 3; ++i)
        for (std::size_t j = 0; j < 3; ++j) {
            // The cofactor of (j, i) over the determinant.
            const std::size_t r0 = (j + 1) % 3, r1 = (j + 2) % 3, c0 = (i + 1) % 3, c1 = (i + 2) % 3;
            // The cyclic indices give each 2x2 minor with its sign built in; for example, i=0, j=0
            // takes rows 1,2 and columns 1,2.
            inverse[i][j] = (m[r0][c0] * m[r1][c1] - m[r0][c1] * m[r1][c0]) / det;
        }
    return true;
}

double SrgbEncoded(double linear)
{
    // Linear below 0.0031308, so 0.001 gives 0.01292; above that, a 1/2.4 power, so 1.0 gives 1.0.
    return linear <= 0.0031308 ? 12.92 * linear : 1.055 * std::pow(linear, 1 / 2.4) - 0.055;
}

} // namespace

std::unique_ptr<MatrixShaper> MatrixShaper::For(cmsContext context, cmsHPROFILE profile)
{
    // Any lookup table (A2B0, A2B1, D2B0) sends the profile away even beside matrix tags, since
    // only the curves and matrix are used here.
    if (cmsGetColorSpace(profile) != cmsSigRgbData || !cmsIsMatrixShaper(profile) ||
        cmsIsTag(profile, cmsSigAToB0Tag) || cmsIsTag(profile, cmsSigAToB1Tag) || cmsIsTag(profile, cmsSigDToB0Tag)) {
        return nullptr;
    }
    Matrix source{};
    Matrix srgb{};
    cmsHPROFILE const target = cmsCreate_sRGBProfileTHR(context);
    if (target == nullptr) {
        return nullptr;
    }
    const bool read = PrimariesOf(profile, source) && PrimariesOf(target, srgb);
    // The sRGB profile is closed before any return; its primaries are already copied into srgb.
    cmsCloseProfile(target);
    Matrix toSrgb{};
    if (!read || !Invert(srgb, toSrgb)) {
        return nullptr;
    }
    auto shaper = std::make_unique<MatrixShaper>();
    // Source RGB to XYZ first, then XYZ to sRGB, combined into one matrix.
    const Matrix mix = Multiply(toSrgb, source);
    for (std::size_t i = 0; i < 3; ++i)
        for (std::size_t j = 0; j < 3; ++j) {
            if (!std::isfinite(mix[i][j])) {
                return nullptr;
            }
            shaper->matrix_[i][j] = static_cast<float>(mix[i][j]);
        }
    const cmsTagSignature curves[] = {cmsSigRedTRCTag, cmsSigGreenTRCTag, cmsSigBlueTRCTag};
    for (std::size_t channel = 0; channel < 3; ++channel) {
        const auto* curve = static_cast<const cmsToneCurve*>(cmsReadTag(profile, curves[channel]));
        if (curve == nullptr) {
            return nullptr;
        }
        for (std::size_t level = 0; level < 256; ++level) {
            // Level n is sampled at n/255, so 128 is sampled near 0.502; a non-finite result is
            // stored as 0.
            const float value = cmsEvalToneCurveFloat(curve, static_cast<cmsFloat32Number>(level) / 255.0f);
            shaper->linear_[channel][level] = std::isfinite(value) ? value : 0.0f;
        }
    }
    shaper->encode_.resize(kEncodeSteps + 1);
    for (int step = 0; step <= kEncodeSteps; ++step) {
        const double encoded = SrgbEncoded(static_cast<double>(step) / kEncodeSteps);
        shaper->encode_[static_cast<std::size_t>(step)] =
            static_cast<std::uint8_t>(std::clamp(std::lround(encoded * 255.0), 0L, 255L));
    }
    return shaper;
}

void MatrixShaper::Convert(const std::uint8_t* in, std::uint8_t* out, std::size_t count, std::size_t bytes,
                           std::size_t red) const
{
    // red is 0 or 2, so blue lands at the other end and green stays at 1, covering both RGB and
    // BGR orders.
    const std::size_t blue = 2 - red;
    const auto encoded = [this](float linear) {
        const float clipped = std::clamp(linear, 0.0f, 1.0f);
        return encode_[static_cast<std::size_t>(clipped * kEncodeSteps + 0.5f)];
    };
    for (std::size_t i = 0; i < count; ++i, in += bytes, out += bytes) {
        const float r = linear_[0][in[red]];
        const float g = linear_[1][in[1]];
        const float b = linear_[2][in[blue]];
        // Alpha is read before any output byte is written, so in and out may be the same pixels.
        const std::uint8_t alpha = bytes == 4 ? in[3] : 0;
        out[red] = encoded(matrix_[0][0] * r + matrix_[0][1] * g + matrix_[0][2] * b);
        out[1] = encoded(matrix_[1][0] * r + matrix_[1][1] * g + matrix_[1][2] * b);
        out[blue] = encoded(matrix_[2][0] * r + matrix_[2][1] * g + matrix_[2][2] * b);
        if (bytes == 4) {
            out[3] = alpha;
        }
    }
}

} // namespace colour
