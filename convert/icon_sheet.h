#pragma once
// A sheet to look at before shipping an icon: every image of an icon file,
// decoded from the file's bytes, at its real size and magnified, on three
// backgrounds, labelled.
//
// Layout. One band per image, in the order of the icon's directory, the first
// kSheetMargin pixels from the top and each next one kSheetMargin below the
// last; everything starts kSheetMargin from the left, and the sheet ends
// kSheetMargin beyond the widest band and below the last. A band is:
//   - a label, SheetLabel's text ("48x48 BMP 32") in the built-in font,
//     kLabelScale times, in kLabelColour;
//   - kSheetMargin below it, a row of panels kSheetMargin apart: the image at
//     its real size on white, on kDarkGrey and on a checkerboard, then the
//     image magnified by Magnification(image) (nearest pixel: each pixel a
//     k x k square) on the same three. The magnified panels are left out when
//     k is 1, where they would repeat the first three.
// A panel is the image's area with kPanelPadding pixels of its background on
// every side. The checkerboard's squares are kCheckerSquare pixels, counted
// from the panel's top-left corner, the first kCheckerLight, alternating with
// kCheckerDark across and down. Around the panels the sheet is kSheetBackground.
//
// Composition. Each channel of an image pixel, c with alpha a (straight, not
// premultiplied), over an opaque background b is
//     (c * a + b * (255 - a) + 127) / 255      (integer division)
// so a = 255 gives c and a = 0 gives b. The sheet is opaque.

#include "convert/opaque_colour.h"
#include "picture/rgba/ico_reader.h"
#include "picture/rgba/rgba_image.h"
#include "platform/result.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace convert {

inline constexpr int kSheetMargin = 12;
inline constexpr int kPanelPadding = 4;
inline constexpr int kLabelScale = 2;
inline constexpr int kCheckerSquare = 8;
// The size a magnified image grows to at most: ⌊kMagnifiedSize / side⌋ times.
inline constexpr int kMagnifiedSize = 256;
inline constexpr OpaqueColour kSheetBackground{128, 128, 128};
inline constexpr OpaqueColour kLabelColour{255, 255, 255};
inline constexpr OpaqueColour kWhite{255, 255, 255};
inline constexpr OpaqueColour kDarkGrey{64, 64, 64};
inline constexpr OpaqueColour kCheckerLight{224, 224, 224};
inline constexpr OpaqueColour kCheckerDark{176, 176, 176};

// One channel of `colour` with `alpha` over the opaque `background`.
constexpr std::uint8_t Over(std::uint8_t colour, std::uint8_t alpha, std::uint8_t background)
{
    return static_cast<std::uint8_t>((colour * alpha + background * (255 - alpha) + 127) / 255);
}

// How many times the magnified panels enlarge `image`: max(1, ⌊256 / its longer side⌋).
int Magnification(const picture::RgbaImage& image);

// "WIDTHxHEIGHT PNG BITS" or "WIDTHxHEIGHT BMP BITS": the image's size and how it is stored.
std::string SheetLabel(const picture::StoredIconImage& stored);

// The sheet of `images` as the layout above; empty for no image.
picture::RgbaImage MakeIconSheet(const std::vector<picture::StoredIconImage>& images);

// The sheet of the icon file whose bytes are `icon`, as a PNG file in memory;
// or why the icon cannot be read or the sheet encoded.
platform::Expected<std::vector<std::uint8_t>> IconSheetPng(std::span<const std::uint8_t> icon);

} // namespace convert
