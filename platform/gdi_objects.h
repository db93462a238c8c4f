#pragma once
// The raster layer's object table: what a handle stands for. Internal to platform/.

#include "platform/gdi_types.h"
#include "platform/pixel_block.h"
#include "platform/pixel_codec.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <variant>

namespace platform::detail {

struct BitmapObject {
    // Layout of the pixels. Device-dependent bitmaps get a top-down header of their own.
    BITMAPINFO info{};
    // Shared with other bitmaps until one of them writes.
    TPixelBlock pixels;
    bool section = false;
    bool monochrome = false;
    // The 1 x 1 bitmap that every new memory context holds: shared and never deleted.
    bool stock = false;
    std::uint32_t selectedIn = 0;

    // For reading the pixels.
    PixelView View() const
    {
        PixelView view = *DescribeDib(info, pixels.Data());
        view.monochrome = monochrome;
        return view;
    }
    // For writing them: the pixels are made this bitmap's own first. A view of
    // no pixels when memory for that is short.
    PixelView WritableView()
    {
        if (!pixels.MakeOwn())
            return PixelView{};
        return View();
    }
    int Width() const { return info.bmiHeader.biWidth; }
    int Height() const { return std::abs(info.bmiHeader.biHeight); }
    // A device-dependent bitmap, a surface of the display: anything but a DIB section.
    bool DeviceDependent() const { return !section; }
};

struct BrushObject {
    COLORREF color = 0;
};

// An icon: its own copies of the images it was made from.
struct IconObject {
    // Monochrome, the icon's size; for an icon without colour image twice as tall
    // (upper half AND, lower half XOR).
    BitmapObject mask;
    // Device-dependent at the display depth (monochrome if it came monochrome);
    // none for a monochrome icon.
    std::optional<BitmapObject> color;
    // The colour image is 32 bits and carries per-pixel alpha: drawing blends it.
    bool alpha = false;

    int Width() const { return mask.Width(); }
    int Height() const { return color ? mask.Height() : mask.Height() / 2; }
};

struct DcObject {
    bool screen = false;
    HBITMAP bitmap{};
    COLORREF background = 0xFFFFFF;
    COLORREF text = 0;
    int stretchMode = BLACKONWHITE;
};

// Process-wide, like the handle table of the system it stands in for, and
// shared by threads: every look-up, addition and removal holds the lock. An
// object found stays where it is until its handle is deleted (the map's nodes
// never move), so the caller uses it after the lock is released; a thread only
// deletes handles it made, as the converter's jobs do.
class ObjectTable {
public:
    template <class T>
    T* Find(std::uint32_t id)
    {
        const std::lock_guard lock(mutex_);
        auto it = objects_.find(id);
        return it == objects_.end() ? nullptr : std::get_if<T>(&it->second);
    }
    template <class T>
    std::uint32_t Add(T object)
    {
        const std::lock_guard lock(mutex_);
        const std::uint32_t id = nextId_++;
        objects_.emplace(id, std::move(object));
        return id;
    }
    void Erase(std::uint32_t id)
    {
        // Destroyed outside the lock: freeing a large bitmap need not hold up other threads.
        std::variant<BitmapObject, BrushObject, DcObject, IconObject> gone;
        const std::lock_guard lock(mutex_);
        if (auto node = objects_.extract(id))
            gone = std::move(node.mapped());
    }
    // Objects alive, stock objects left out.
    std::size_t LiveCount()
    {
        const std::lock_guard lock(mutex_);
        return static_cast<std::size_t>(std::count_if(objects_.begin(), objects_.end(), [](const auto& entry) {
            const BitmapObject* bitmap = std::get_if<BitmapObject>(&entry.second);
            return bitmap == nullptr || !bitmap->stock;
        }));
    }

private:
    std::mutex mutex_;
    std::unordered_map<std::uint32_t, std::variant<BitmapObject, BrushObject, DcObject, IconObject>> objects_;
    std::uint32_t nextId_ = 1;
};

ObjectTable& Objects();

BitmapObject* FindBitmap(HGDIOBJ handle);
DcObject* FindDc(HDC dc);
IconObject* FindIcon(HICON icon);
// The bitmap a context draws on: the selected bitmap of a memory context; none for the screen yet.
BitmapObject* SurfaceOf(HDC dc);

// A new bitmap of the given layout with zeroed pixels, or nothing when memory is short
// or the header is not drawable (the error code is set). With `over`, the bitmap
// takes those pixels over instead (leaving `over` empty) and only on success.
std::optional<BitmapObject> MakeBitmap(const BITMAPINFO& info, TPixelBlock* over = nullptr);
// CreateDIBSection, over the pixels of `over` when given (see MakeBitmap).
HBITMAP AddSection(HDC dc, const BITMAPINFO* info, unsigned usage, void** bits, TPixelBlock* over);
// A device-dependent bitmap of `bitCount` bits (1 means monochrome).
std::optional<BitmapObject> MakeDeviceBitmap(int width, int height, int bitCount);

void Fail(std::uint32_t code);

} // namespace platform::detail
