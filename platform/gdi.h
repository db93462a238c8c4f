#pragma once
// The raster layer: device contexts, bitmaps, brushes and blits, with the
// behaviour the picture and icon code relies on. Every call checks its
// handles: an unknown or deleted handle makes the call fail (return 0 or
// false), never crash. Failures set the error code that GetLastError reports.
// Threads may share the layer; each uses and deletes its own objects.

#include "platform/gdi_types.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace platform {

// Display depth of device-dependent bitmaps: 32 (BGRX, the default), 24 or 16 (5-6-5).
void SetDisplayBitsPerPixel(int bitsPerPixel);
int GetDisplayBitsPerPixel();

// Bitmaps, brushes, icons and device contexts alive, stock objects excluded:
// what grows when a caller forgets to delete what it made.
std::size_t LiveObjectCount();

// Error code of the last failing call on this thread (errno values) and its text.
std::uint32_t GetLastError();
void SetLastError(std::uint32_t code);
std::string FormatSystemMessage(std::uint32_t code);

// Device contexts. GetDC(0) is the screen; CreateCompatibleDC gives a memory
// context holding a 1 x 1 monochrome bitmap until another one is selected.
HDC GetDC(int window);
int ReleaseDC(int window, HDC dc);
HDC CreateCompatibleDC(HDC dc);
bool DeleteDC(HDC dc);
// Selecting a bitmap that another context holds fails and returns 0.
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);

COLORREF SetBkColor(HDC dc, COLORREF color);
COLORREF GetBkColor(HDC dc);
COLORREF SetTextColor(HDC dc, COLORREF color);
COLORREF GetTextColor(HDC dc);
int SetStretchBltMode(HDC dc, int mode);
int GetStretchBltMode(HDC dc);

// Bitmaps.
HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height);
HBITMAP CreateBitmap(int width, int height, unsigned planes, unsigned bitsPerPixel, const void* bits);
HBITMAP CreateDIBSection(HDC dc, const BITMAPINFO* info, unsigned usage, void** bits,
                         void* section = nullptr, std::uint32_t offset = 0);
HBITMAP CopyImage(HBITMAP bitmap, unsigned type, int width, int height, unsigned flags);
// Deleting a bitmap that is selected into a context fails.
bool DeleteObject(HGDIOBJ object);
// Returns sizeof(BITMAP) and fills `out`, or 0 for anything that is not a bitmap.
int GetObject(HGDIOBJ object, BITMAP* out);

// Blits. Only SRCCOPY is supported. Stretching follows the context's stretch
// mode; every mode samples the nearest source pixel, none blends.
// The fourth byte of 32-bit pixels: a device-dependent bitmap (anything but a
// DIB section) is a display surface without alpha, so BitBlt, StretchBlt and
// StretchDIBits into one, and BitBlt and StretchBlt out of one, store 0 there.
// Between DIB sections they copy it; CopyImage, GetDIBits and SetDIBits always do.
bool BitBlt(HDC dest, int x, int y, int width, int height, HDC source, int sourceX, int sourceY,
            std::uint32_t rop);
bool StretchBlt(HDC dest, int x, int y, int width, int height, HDC source, int sourceX, int sourceY,
                int sourceWidth, int sourceHeight, std::uint32_t rop);
int StretchDIBits(HDC dest, int x, int y, int width, int height, int sourceX, int sourceY,
                  int sourceWidth, int sourceHeight, const void* bits, const BITMAPINFO* info,
                  unsigned usage, std::uint32_t rop);
int GetDIBits(HDC dc, HBITMAP bitmap, unsigned startScan, unsigned lines, void* bits, BITMAPINFO* info,
              unsigned usage);
int SetDIBits(HDC dc, HBITMAP bitmap, unsigned startScan, unsigned lines, const void* bits,
              const BITMAPINFO* info, unsigned usage);

COLORREF GetPixel(HDC dc, int x, int y);
COLORREF SetPixel(HDC dc, int x, int y, COLORREF color);

// Brushes.
HBRUSH CreateSolidBrush(COLORREF color);
int FillRect(HDC dc, const RECT* rect, HBRUSH brush);

COLORREF GetSysColor(int index);
// System colours (top bit set) become GetSysColor of their low byte; other values pass unchanged.
COLORREF ResolveColor(COLORREF color);

// Icons. An icon keeps its own copies of the colour and mask images: the mask
// monochrome, the colour image device-dependent at the display depth. A 32-bit
// colour copy whose fourth bytes are all 0 gets 255 where the mask is 0 and 0
// where it is 1; one with any fourth byte keeps them. Fails without a mask, or
// when the colour image's size is not the mask's. Without a colour image the
// icon is monochrome and its mask twice as tall: AND half above, XOR half below.
HICON CreateIconIndirect(const ICONINFO* info);
// Fills `info` with fresh copies of the icon's images, which the caller deletes;
// fIcon true, hotspot 0.
bool GetIconInfo(HICON icon, ICONINFO* info);
// Draws the icon stretched (nearest pixel) to width x height, 0 meaning the icon's
// own size. A 32-bit colour image is blended over the destination by its fourth
// bytes; other icons AND the destination with the mask, then XOR it with the
// colour image (the mask's lower half for a monochrome icon). DI_MASK or DI_IMAGE
// alone copies the mask or the image. The step and brush are not used.
bool DrawIconEx(HDC dc, int x, int y, HICON icon, int width, int height, unsigned step, HBRUSH flickerFree,
                unsigned flags);
bool DestroyIcon(HICON icon);
// A new icon with copies of the images, stretched to width x height when they are not 0.
HICON CopyImage(HICON icon, unsigned type, int width, int height, unsigned flags);

} // namespace platform
