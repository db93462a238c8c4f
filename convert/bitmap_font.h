#pragma once
// A small bitmap font built into the program, for the labels of an icon sheet
// ("48x48 BMP 32"): 5 x 7 pixel glyphs for the digits, 'x', the letters of
// "BMP" and "PNG", and the space, so no font file is needed at run time. A
// character without a glyph is drawn as a hollow box, so it shows instead of
// vanishing.

#include "convert/opaque_colour.h"
#include "picture/rgba/rgba_image.h"

#include <string_view>

namespace convert {

inline constexpr int kGlyphWidth = 5;
inline constexpr int kGlyphHeight = 7;
// From one glyph's left edge to the next one's: a blank column between them.
inline constexpr int kGlyphAdvance = kGlyphWidth + 1;

// True when `c` has a glyph of its own (not the hollow box).
bool HasGlyph(char c);

// The width `text` takes drawn at `scale`: the last glyph without its blank column.
int TextWidth(std::string_view text, int scale);

// Draws `text` with its top-left corner at x, y, each pixel of a glyph as a
// `scale` x `scale` square of `colour`; only the glyphs' own pixels are
// painted. What falls outside `image` is left out.
void DrawText(picture::RgbaImage& image, int x, int y, std::string_view text, int scale, OpaqueColour colour);

} // namespace convert
