/*
 * Draws short labels with a built-in 5 x 7 font. Find looks up a character's rows in kGlyphs by
 * linear search. DrawText paints each set bit as a scaled square through FillSquare, and TextWidth
 * measures the width that the same advance produces. Pixels are written opaque and clipped to the
 * image.
 */
#include "convert/bitmap_font.h"

#include <array>
#include <cstdint>

namespace convert {

namespace {

// One row per byte, top first; bit 4 is the leftmost pixel.
using GlyphRows = std::array<std::uint8_t, kGlyphHeight>;

struct Glyph {
    char character;
    GlyphRows rows;
};

// Characters not listed here draw as kMissingGlyph.
constexpr Glyph kGlyphs[] = {
    {' ', {0b00000, 0b00000, 0b00000, 0b00000, 0b00000, 0b00000, 0b00000}},
    {'0', {0b01110, 0b10001, 0b10011, 0b10101, 0b11001, 0b10001, 0b01110}},
    {'1', {0b00100, 0b01100, 0b00100, 0b00100, 0b00100, 0b00100, 0b01110}},
    {'2', {0b01110, 0b10001, 0b00001, 0b00010, 0b00100, 0b01000, 0b11111}},
    {'3', {0b11111, 0b00010, 0b00100, 0b00010, 0b00001, 0b10001, 0b01110}},
    {'4', {0b00010, 0b00110, 0b01010, 0b10010, 0b11111, 0b00010, 0b00010}},
    {'5', {0b11111, 0b10000, 0b11110, 0b00001, 0b00001, 0b10001, 0b01110}},
    {'6', {0b00110, 0b01000, 0b10000, 0b11110, 0b10001, 0b10001, 0b01110}},
    {'7', {0b11111, 0b00001, 0b00010, 0b00100, 0b01000, 0b01000, 0b01000}},
    {'8', {0b01110, 0b10001, 0b10001, 0b01110, 0b10001, 0b10001, 0b01110}},
    {'9', {0b01110, 0b10001, 0b10001, 0b01111, 0b00001, 0b00010, 0b01100}},
    {'x', {0b00000, 0b00000, 0b10001, 0b01010, 0b00100, 0b01010, 0b10001}},
    {'B', {0b11110, 0b10001, 0b10001, 0b11110, 0b10001, 0b10001, 0b11110}},
    {'G', {0b01110, 0b10001, 0b10000, 0b10111, 0b10001, 0b10001, 0b01111}},
    {'M', {0b10001, 0b11011, 0b10101, 0b10101, 0b10001, 0b10001, 0b10001}},
    {'N', {0b10001, 0b10001, 0b11001, 0b10101, 0b10011, 0b10001, 0b10001}},
    {'P', {0b11110, 0b10001, 0b10001, 0b11110, 0b10000, 0b10000, 0b10000}},
};

constexpr GlyphRows kMissingGlyph = {0b11111, 0b10001, 0b10001, 0b10001, 0b10001, 0b10001, 0b11111};

const GlyphRows* Find(char c)
{
    for (const Glyph& glyph : kGlyphs) {
        if (glyph.character == c) {
            return &glyph.rows;
        }
    }
    return nullptr;
}

void FillSquare(picture::RgbaImage& image, int left, int top, int scale, OpaqueColour colour)
{
    for (int y = top; y < top + scale; ++y) {
        for (int x = left; x < left + scale; ++x) {
            // Clipped per pixel, so text may start at negative coordinates or run off the edge.
            if (x < 0 || y < 0 || x >= image.width || y >= image.height) {
                continue;
            }
            std::uint8_t* p = image.Pixel(x, y);
            p[0] = colour.red;
            p[1] = colour.green;
            p[2] = colour.blue;
            // Painted pixels are always fully opaque.
            p[3] = 255;
        }
    }
}

} // namespace

bool HasGlyph(char c)
{
    return Find(c) != nullptr;
}

int TextWidth(std::string_view text, int scale)
{
    if (text.empty()) {
        return 0;
    }
    // E.g. "48x48" at scale 2: (5 * 6 - 1) * 2 = 58 pixels.
    return (static_cast<int>(text.size()) * kGlyphAdvance - 1) * scale;
}

void DrawText(picture::RgbaImage& image, int x, int y, std::string_view text, int scale, OpaqueColour colour)
{
    for (const char c : text) {
        const GlyphRows* found = Find(c);
        const GlyphRows& rows = found ? *found : kMissingGlyph;
        for (int row = 0; row < kGlyphHeight; ++row) {
            for (int column = 0; column < kGlyphWidth; ++column) {
                // Column 0 tests bit 4 and column 4 tests bit 0, so the leftmost bit is drawn
                // leftmost.
                if ((rows[row] >> (kGlyphWidth - 1 - column)) & 1) {
                    FillSquare(image, x + column * scale, y + row * scale, scale, colour);
                }
            }
        }
        // Every character advances by the same amount, the space and missing ones included.
        x += kGlyphAdvance * scale;
    }
}

} // namespace convert
