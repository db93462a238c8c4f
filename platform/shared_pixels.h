#pragma once
// Sections whose pixels are handed over or shared instead of copied: the
// bitmap model moves its memory pixels into a section, and copies a section's
// pixels, through these. Shared pixels stay shared until one owner writes
// (see TPixelBlock). The raster layer's own drawing into a section takes care
// of that; whoever writes through a section's address calls OwnSectionPixels
// first and takes the address afresh from GetObject, since it may change then.

#include "platform/gdi_types.h"
#include "platform/pixel_block.h"

namespace platform {

// CreateDIBSection over `pixels`: the same checks and errors, but the section
// takes the pixels over instead of starting zero-filled (a block smaller than
// the header's rows is copied into zero-filled rows). On success `pixels` is
// left empty, and pixels that no one else shares get a new address; on
// failure `pixels` is untouched.
HBITMAP CreateDIBSectionOver(HDC dc, const BITMAPINFO* info, TPixelBlock& pixels, void** bits);

// Another owner of a section's pixels; an empty block for anything but a live section.
TPixelBlock ShareSectionPixels(HBITMAP section);

// Makes a section's pixels its own before its owner writes through their
// address. False for anything but a section, or when memory is short.
bool OwnSectionPixels(HBITMAP section);

} // namespace platform
