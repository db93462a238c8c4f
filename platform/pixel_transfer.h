#pragma once
// The pixel-moving core shared by the blits, CopyImage and the icon calls:
// nearest-neighbour span sampling and the transfer of sampled pixels between
// two layouts. Internal to platform/.

#include "platform/gdi_objects.h"

#include <optional>
#include <vector>

namespace platform::detail {

// How colours cross between monochrome and colour pixels in one transfer.
struct ColorRules {
    // Colour to monochrome between contexts: pixels equal to the source context's
    // background colour become 1. Without a source context (DIB transfers) each
    // colour goes to the nearer of black and white.
    bool keyed = false;
    COLORREF sourceBackground = 0xFFFFFF;
    // Monochrome to colour: 0 takes the destination's text colour, 1 its background colour.
    COLORREF destText = 0;
    COLORREF destBackground = 0xFFFFFF;
    // Drawing into or capturing from a device-dependent surface, which has no
    // alpha: 32-bit pixels arrive with 0 in their fourth byte. Copies between
    // in-memory bitmaps (CopyImage, GetDIBits, SetDIBits) keep it.
    bool clearFourthByte = false;
};

// The rules of a copy made without any context: black and white stay black and
// white across a monochrome boundary.
inline constexpr ColorRules kDefaultContextRules{true, 0xFFFFFF, 0x000000, 0xFFFFFF, false};

// Which source index each destination index of a span takes: destination pixel i of
// a span of `to` pixels takes source pixel NearestSourceIndex(i, from, to).
// Pairs that fall outside either limit are left out.
struct SpanMap {
    std::vector<int> dest;
    std::vector<int> source;
};

SpanMap MapSpan(int destStart, int destLength, int destLimit, int sourceStart, int sourceLength, int sourceLimit);

// Writes into `dest` the source pixels the two maps pick, converting between layouts.
void Transfer(const PixelView& source, const SpanMap& columns, const SpanMap& rows, const PixelView& dest,
              const ColorRules& rules);

// Fills `copy` (when there is one) with `from` stretched to the copy's size, by the
// default context rules, and hands it back.
std::optional<BitmapObject> CopyInto(std::optional<BitmapObject> copy, const BitmapObject& from);
// A device-dependent copy of `from`, stretched to `width` x `height`: monochrome when
// `bitCount` is 1, otherwise of `bitCount` bits. Nothing when memory is short.
std::optional<BitmapObject> CopyToDevice(const BitmapObject& from, int width, int height, int bitCount);
// A copy of `from` in its very own layout (fourth bytes included), stretched to `width` x `height`.
std::optional<BitmapObject> CopySameLayout(const BitmapObject& from, int width, int height);

} // namespace platform::detail
