#pragma once
// The converter's two ways to make an icon image, and how each is stored.
//
// On white (the window's way): the picture flattened onto white and fitted
// into N x N on white, pure white transparent, everything else opaque.
// Without a background (the picture's own transparency): nothing keyed, the
// bands beside the fitted picture transparent, the picture's alpha kept.

#include "convert/icon_entries.h"
#include "convert/icon_pixels.h"
#include "platform/result.h"
#include "picture/rgba/rgba_image.h"
#include "platform/gdi_types.h"

#include <cstdint>
#include <optional>

namespace convert {

enum class Background { Default, White, None };
enum class Storage { Default, Png, Bmp };

// Images this large are PNG-compressed unless the classic layout is asked for.
inline constexpr std::int32_t kPngByDefaultSize = 256;

struct IconOptions {
    Background background = Background::Default;
    // Unset: each picture takes its way's own filter (FilterFor).
    std::optional<Filter> filter;
    Storage storage = Storage::Default;
    // Smooth filters average in linear light (nearest pixel averages nothing).
    bool linear = false;
    // Crop the picture's plain borders before it is fitted (either way).
    bool trim = false;
    // On white, pixels within this many levels of white on every channel are
    // keyed as white; 0 keys pure white alone, as the window does.
    int whiteTolerance = 0;
    // In the own way, a picture's embedded colour profile converts it to sRGB (--no-color-management turns it off).
    bool manageColour = true;
};

// Where `options` has the smooth filters average colour.
inline Light LightFor(const IconOptions& options)
{
    return options.linear ? Light::Linear : Light::Srgb;
}

// The filter `options` asks for, or the way's own: nearest pixel on white
// (the window's sampling, byte for byte), Lanczos 3 without a background.
Filter FilterFor(const IconOptions& options, bool onWhite);

// The size x size image of `picture` (any size), made the one way or the other;
// on white, `whiteTolerance` as IconOptions has it.
picture::RgbaImage IconPixels(const picture::RgbaImage& picture, std::int32_t size, bool onWhite, Filter filter,
                              Light light = Light::Srgb, int whiteTolerance = 0);

// A picture already scaled to `where` (its FittedRect in size x size), finished the one way or the other.
picture::RgbaImage FinishIconPixels(const picture::RgbaImage& scaled, const platform::RECT& where, std::int32_t size,
                                    bool onWhite, int whiteTolerance = 0);

// Stores the image: PNG-compressed or classic by `storage`, PNG for 256 by default.
platform::Expected<IconEntry> StoreImage(const picture::RgbaImage& image, Storage storage);

// Stores an icon the window's way made: its classic image as the window writes
// it, or the same pixels PNG-compressed.
platform::Expected<IconEntry> StoreWindowIcon(platform::UniqueIcon icon, std::int32_t size, Storage storage);

} // namespace convert
