/*
 * Builds a 256 x 256 SVG logo in a string stream, writes it to the file in one go and returns how
 * many path elements it contains. WriteDefinitions must come first because the ground, light,
 * petal and clip shapes refer to its gradient and clip ids. The other writers then append shapes
 * in painting order, so later ones are drawn over earlier ones. Coordinates are printed fixed,
 * with two decimals.
 */
#include "bench/svg_logo.h"

#include <cmath>
#include <fstream>
#include <numbers>
#include <sstream>

namespace bench {

namespace {

constexpr int kPetals = 24;
constexpr int kStarPoints = 10;
constexpr int kDots = 6;

// The gradients and the clip path every shape below refers to.
void WriteDefinitions(std::ostream& out)
{
    out << "<defs>\n"
           "<linearGradient id='ground' x1='0' y1='0' x2='1' y2='1'>"
           "<stop offset='0' stop-color='#1e3c72'/><stop offset='0.6' stop-color='#2a5298'/>"
           "<stop offset='1' stop-color='#6dd5ed'/></linearGradient>\n"
           "<radialGradient id='light' cx='0.35' cy='0.3' r='0.7'>"
           "<stop offset='0' stop-color='#ffffff' stop-opacity='0.55'/>"
           "<stop offset='1' stop-color='#ffffff' stop-opacity='0'/></radialGradient>\n";
    // Four colour pairs, one for each petal gradient; the petals cycle through them by index
    // modulo 4.
    const char* const colours[][2] = {{"#f7971e", "#ffd200"}, {"#ee0979", "#ff6a00"},
                                      {"#56ab2f", "#a8e063"}, {"#8e2de2", "#4a00e0"}};
    for (int i = 0; i < 4; ++i) {
        out << "<linearGradient id='petal" << i << "' x1='0' y1='0' x2='0' y2='1'>"
            << "<stop offset='0' stop-color='" << colours[i][0] << "'/>"
            << "<stop offset='1' stop-color='" << colours[i][1] << "'/></linearGradient>\n";
    }
    // Radius 92 is smaller than the petals' reach of 104 from the centre, so the clip cuts 12
    // units off every tip.
    out << "<clipPath id='disc'><circle cx='128' cy='128' r='92'/></clipPath>\n"
           "</defs>\n";
}

// A petal from the centre outwards, turned by `degrees` about the centre.
void WritePetal(std::ostream& out, int index, double degrees)
{
    const double turn = degrees * std::numbers::pi / 180.0;
    // Rotates the point about (128, 128): at 90 degrees the tip (0, -104) lands on (232.00,
    // 128.00). It formats on its own stream, with the same two decimals, because it returns text.
    const auto point = [&](double x, double y) {
        // (x, y) relative to the centre, the petal pointing up before it is turned.
        std::ostringstream text;
        text.setf(std::ios::fixed);
        text.precision(2);
        text << 128 + x * std::cos(turn) - y * std::sin(turn) << ' ' << 128 + x * std::sin(turn) + y * std::cos(turn);
        return text.str();
    };
    out << "<path fill='url(#petal" << index % 4 << ")' fill-opacity='0.8' stroke='#ffffff' stroke-opacity='0.4'"
        << " stroke-width='1.5' d='M " << point(0, -8) << " C " << point(-26, -40) << ' ' << point(-18, -86) << ' '
        << point(0, -104) << " C " << point(18, -86) << ' ' << point(26, -40) << ' ' << point(0, -8) << " Z'/>\n";
}

// A ten-pointed star of straight edges.
void WriteStar(std::ostream& out)
{
    out << "<path fill='#ffd200' stroke='#7a4b00' stroke-width='2' stroke-linejoin='round' d='";
    for (int i = 0; i < 2 * kStarPoints; ++i) {
        // Twenty vertices, 18 degrees apart starting from the top, alternating radius 30 and 14;
        // the first is (128, 98).
        const double angle = i * std::numbers::pi / kStarPoints - std::numbers::pi / 2;
        const double radius = i % 2 == 0 ? 30 : 14;
        out << (i == 0 ? "M " : " L ") << 128 + radius * std::cos(angle) << ' ' << 128 + radius * std::sin(angle);
    }
    out << " Z'/>\n";
}

} // namespace

int WriteSvgLogo(const std::filesystem::path& path)
{
    std::ostringstream out;
    out.setf(std::ios::fixed);
    out.precision(2);
    out << "<?xml version='1.0' encoding='UTF-8'?>\n"
           "<svg xmlns='http://www.w3.org/2000/svg' width='256' height='256' viewBox='0 0 256 256'>\n";
    WriteDefinitions(out);
    int paths = 0;
    out << "<path fill='url(#ground)' d='M 48 8 H 208 A 40 40 0 0 1 248 48 V 208 A 40 40 0 0 1 208 248 H 48"
           " A 40 40 0 0 1 8 208 V 48 A 40 40 0 0 1 48 8 Z'/>\n"
           "<path fill='url(#light)' d='M 16 128 A 112 112 0 0 1 240 128 A 112 60 0 0 1 16 128 Z'/>\n";
    // The ground and the highlight.
    paths += 2;
    out << "<g clip-path='url(#disc)'>\n";
    for (int i = 0; i < kPetals; ++i) {
        WritePetal(out, i, i * 360.0 / kPetals);
        ++paths;
    }
    out << "</g>\n";
    // Each ring is a full circle drawn as two half arcs; with integer arithmetic the stroke widths
    // are 20, 12 and 4 and the dashes 12 6, 13 6 and 14 7.
    for (const int radius : {96, 104, 112}) {
        out << "<path fill='none' stroke='#ffffff' stroke-opacity='0.5' stroke-width='" << 116 - radius
            << "' stroke-dasharray='" << radius / 8 << ' ' << radius / 16 << "' d='M " << 128 - radius
            << " 128 A " << radius << ' ' << radius << " 0 1 1 " << 128 + radius << " 128 A " << radius << ' '
            << radius << " 0 1 1 " << 128 - radius << " 128 Z'/>\n";
        ++paths;
    }
    WriteStar(out);
    out << "<path fill='none' stroke='#6dd5ed' stroke-width='5' stroke-linecap='round'"
           " d='M 24 224 Q 56 200 88 224 T 152 224 T 216 224'/>\n";
    // The star and the wave, one path each.
    paths += 2;
    for (int i = 0; i < kDots; ++i) {
        // Six dots 35.2 apart, from x 40 to x 216, each a radius-5 circle made of two arcs.
        const double x = 40 + i * 35.2;
        out << "<path fill='#ffffff' fill-opacity='0.7' d='M " << x - 5 << " 30 A 5 5 0 1 1 " << x + 5
            << " 30 A 5 5 0 1 1 " << x - 5 << " 30 Z'/>\n";
        ++paths;
    }
    out << "</svg>\n";
    std::ofstream(path, std::ios::binary) << out.str();
    return paths;
}

} // namespace bench
