#pragma once
// Where a TRasterBitmap's pixels are: nowhere, in plain memory with their
// header block, inside a section with their header block, or in a
// device-dependent bitmap. One value says which, so no combination of fields
// can disagree with another.

#include "platform/gdi_scope.h"
#include "platform/gdi_types.h"
#include "platform/pixel_block.h"

#include <cstdint>
#include <memory>
#include <variant>

namespace picture::storage {

struct Empty {};

// Device-independent pixels in memory, which other bitmaps may share until one writes.
struct InMemory {
    std::unique_ptr<platform::BITMAPINFO> header;
    platform::TPixelBlock bits;
    std::int32_t size = 0;
};

// Device-independent pixels inside a section; the section owns them. Their
// address is the section's to say: it changes when shared pixels are made the
// section's own.
struct InSection {
    std::unique_ptr<platform::BITMAPINFO> header;
    // Deleted with the state; the owner deselects it from every device context
    // first, since a selected bitmap cannot be deleted.
    platform::UniqueBitmap section;
    std::int32_t size = 0;
};

struct Device {
    platform::UniqueBitmap handle; // deselected first, as the section
};

using State = std::variant<Empty, InMemory, InSection, Device>;

// What the bitmap's queries report of a state.
platform::HBITMAP HandleOf(const State& state);
platform::BITMAPINFO* HeaderOf(const State& state);
// For reading: the pixels may be shared with other bitmaps.
std::uint8_t* BitsOf(const State& state);
// Makes shared pixels the state's own, so that they may be written; false when memory is short.
bool MakeBitsOwn(State& state);
std::int32_t SizeOf(const State& state);

} // namespace picture::storage
