/*
 * Draws a contact sheet of an icon's stored images. Each image gets a band with a text label and
 * panels on white, dark grey and a checkerboard, at real size and again magnified when that scale
 * differs. MakeIconSheet first measures every band to size the sheet and fills it with the sheet
 * background. It then draws the bands from top to bottom using the same measures, so BandWidth,
 * BandHeight and DrawBand must stay in agreement. IconSheetPng reads an icon file's images back
 * and encodes the sheet as PNG.
 */
#include "convert/icon_sheet.h"

#include "convert/bitmap_font.h"
#include "convert/png_writer.h"

#include <algorithm>
#include <array>

namespace convert {

namespace {

enum class Background { White, DarkGrey, Checkerboard };
// This order is the left-to-right order of the panels within each scale group.
constexpr std::array kBackgrounds = {Background::White, Background::DarkGrey, Background::Checkerboard};

// The background's colour at x, y counted from the panel's top-left corner.
OpaqueColour BackgroundAt(Background background, int x, int y)
{
    switch (background) {
    case Background::White:
        return kWhite;
    case Background::DarkGrey:
        return kDarkGrey;
    case Background::Checkerboard:
        break;
    }
    // Squares of kCheckerSquare pixels alternate by the parity of the sum of their indices;
    // counting from the panel's corner makes every panel start on a light square.
    return (x / kCheckerSquare + y / kCheckerSquare) % 2 == 0 ? kCheckerLight : kCheckerDark;
}

// One panel's size: the image's at `scale`, and the padding around it.
struct PanelSize {
    int width = 0;
    int height = 0;
};

PanelSize PanelOf(const picture::RgbaImage& image, int scale)
{
    // The padding is added after scaling, so it is the same at every scale.
    return {image.width * scale + 2 * kPanelPadding, image.height * scale + 2 * kPanelPadding};
}

// The scales of a band's panel groups: the real size, then the magnified one unless it is the same.
std::vector<int> ScalesOf(const picture::RgbaImage& image)
{
    const int k = Magnification(image);
    // A single scale when the magnification is 1 avoids drawing the same panel group twice.
    return k == 1 ? std::vector<int>{1} : std::vector<int>{1, k};
}

int LabelHeight()
{
    return kGlyphHeight * kLabelScale;
}

int BandWidth(const picture::StoredIconImage& stored)
{
    int width = 0;
    for (const int scale : ScalesOf(stored.image)) {
        // Each panel adds one margin after it; the last margin is taken off below.
        width += static_cast<int>(kBackgrounds.size()) * (PanelOf(stored.image, scale).width + kSheetMargin);
    }
    // A label wider than the panels widens the band.
    return std::max(width - kSheetMargin, TextWidth(SheetLabel(stored), kLabelScale));
}

int BandHeight(const picture::StoredIconImage& stored)
{
    // The last scale is the magnified one when there is one, and it is at least as tall as the
    // real-size panel.
    return LabelHeight() + kSheetMargin + PanelOf(stored.image, ScalesOf(stored.image).back()).height;
}

void SetPixel(picture::RgbaImage& sheet, int x, int y, OpaqueColour colour)
{
    std::uint8_t* p = sheet.Pixel(x, y);
    p[0] = colour.red;
    p[1] = colour.green;
    p[2] = colour.blue;
    p[3] = 255;
}

// The panel of `image` at `scale` on `background`, its top-left corner at left, top.
void DrawPanel(picture::RgbaImage& sheet, int left, int top, const picture::RgbaImage& image, int scale,
               Background background)
{
    const PanelSize size = PanelOf(image, scale);
    for (int y = 0; y < size.height; ++y) {
        for (int x = 0; x < size.width; ++x) {
            const OpaqueColour under = BackgroundAt(background, x, y);
            const int imageX = x - kPanelPadding;
            const int imageY = y - kPanelPadding;
            // Pixels in the padding show only the background.
            if (imageX < 0 || imageY < 0 || imageX >= image.width * scale || imageY >= image.height * scale) {
                SetPixel(sheet, left + x, top + y, under);
                continue;
            }
            // Integer division repeats each image pixel as a scale x scale block.
            const std::uint8_t* p = image.Pixel(imageX / scale, imageY / scale);
            // Each channel is composed over that panel's background, so the same transparency
            // shows differently on each of the three panels.
            SetPixel(sheet, left + x, top + y,
                     {Over(p[0], p[3], under.red), Over(p[1], p[3], under.green), Over(p[2], p[3], under.blue)});
        }
    }
}

void DrawBand(picture::RgbaImage& sheet, int top, const picture::StoredIconImage& stored)
{
    DrawText(sheet, kSheetMargin, top, SheetLabel(stored), kLabelScale, kLabelColour);
    // The panels sit one margin below the label, matching the sum in BandHeight.
    const int panelsTop = top + LabelHeight() + kSheetMargin;
    int left = kSheetMargin;
    for (const int scale : ScalesOf(stored.image)) {
        for (const Background background : kBackgrounds) {
            DrawPanel(sheet, left, panelsTop, stored.image, scale, background);
            // This step matches BandWidth's term for each panel, so the band fits the sheet
            // measured for it.
            left += PanelOf(stored.image, scale).width + kSheetMargin;
        }
    }
}

} // namespace

int Magnification(const picture::RgbaImage& image)
{
    const int side = std::max({image.width, image.height, 1});
    // Integer division gives 1 for images larger than kMagnifiedSize, so only smaller images are
    // magnified; the 1 inside the inner max keeps a zero-sized image from dividing by zero.
    return std::max(1, kMagnifiedSize / side);
}

std::string SheetLabel(const picture::StoredIconImage& stored)
{
    // For example, a 32 x 32 image stored as PNG at 32 bits is labelled "32x32 PNG 32".
    return std::to_string(stored.image.width) + "x" + std::to_string(stored.image.height) +
           (stored.storage.png ? " PNG " : " BMP ") + std::to_string(stored.storage.bitsPerPixel);
}

picture::RgbaImage MakeIconSheet(const std::vector<picture::StoredIconImage>& images)
{
    picture::RgbaImage sheet;
    // No images gives an empty 0 x 0 image.
    if (images.empty()) {
        return sheet;
    }
    int width = 0;
    // The height starts with the top margin, and each band adds its height plus a margin below it.
    int height = kSheetMargin;
    for (const picture::StoredIconImage& stored : images) {
        width = std::max(width, BandWidth(stored));
        height += BandHeight(stored) + kSheetMargin;
    }
    // Adds a margin on each side of the widest band.
    sheet.width = width + 2 * kSheetMargin;
    sheet.height = height;
    sheet.pixels.resize(static_cast<std::size_t>(sheet.width) * static_cast<std::size_t>(sheet.height) * 4);
    for (int y = 0; y < sheet.height; ++y) {
        for (int x = 0; x < sheet.width; ++x) {
            // The resize leaves zeros, which are transparent, so every pixel is painted first to
            // make the whole sheet opaque.
            SetPixel(sheet, x, y, kSheetBackground);
        }
    }
    int top = kSheetMargin;
    for (const picture::StoredIconImage& stored : images) {
        DrawBand(sheet, top, stored);
        top += BandHeight(stored) + kSheetMargin;
    }
    return sheet;
}

platform::Expected<std::vector<std::uint8_t>> IconSheetPng(std::span<const std::uint8_t> icon)
{
    const auto images = picture::ReadStoredIconImages(icon);
    if (!images) {
        // The reader's reason is kept after a prefix that tells the read-back failure apart from a
        // PNG encoding failure.
        return platform::Failure{"the icon cannot be read back: " + images.Diagnostic()};
    }
    return EncodePng(MakeIconSheet(*images));
}

} // namespace convert
