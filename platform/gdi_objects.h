#pragma once
// The raster layer's object table: what a handle stands for. Internal to platform/.

#include "platform/gdi_types.h"
#include "platform/pixel_codec.h"

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <unordered_map>
#include <variant>

namespace platform::detail {

struct FreeMemory {
    void operator()(std::uint8_t* p) const { std::free(p); }
};
using PixelMemory = std::unique_ptr<std::uint8_t, FreeMemory>;

struct BitmapObject {
    // Layout of the pixels. Device-dependent bitmaps get a top-down header of their own.
    BITMAPINFO info{};
    PixelMemory pixels;
    bool section = false;
    bool monochrome = false;
    // The 1 x 1 bitmap that every new memory context holds: shared and never deleted.
    bool stock = false;
    std::uint32_t selectedIn = 0;

    PixelView View() const
    {
        PixelView view = *DescribeDib(info, pixels.get());
        view.monochrome = monochrome;
        return view;
    }
    int Width() const { return info.bmiHeader.biWidth; }
    int Height() const { return std::abs(info.bmiHeader.biHeight); }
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

// Process-wide, like the handle table of the system it stands in for.
class ObjectTable {
public:
    template <class T>
    T* Find(std::uint32_t id)
    {
        auto it = objects_.find(id);
        return it == objects_.end() ? nullptr : std::get_if<T>(&it->second);
    }
    template <class T>
    std::uint32_t Add(T object)
    {
        const std::uint32_t id = nextId_++;
        objects_.emplace(id, std::move(object));
        return id;
    }
    void Erase(std::uint32_t id) { objects_.erase(id); }
    std::size_t LiveCount() const
    {
        std::size_t count = 0;
        for (const auto& [id, object] : objects_) {
            const BitmapObject* bitmap = std::get_if<BitmapObject>(&object);
            count += bitmap == nullptr || !bitmap->stock ? 1 : 0;
        }
        return count;
    }

private:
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
// or the header is not drawable (the error code is set).
std::optional<BitmapObject> MakeBitmap(const BITMAPINFO& info);
// A device-dependent bitmap of `bitCount` bits (1 means monochrome).
std::optional<BitmapObject> MakeDeviceBitmap(int width, int height, int bitCount);

void Fail(std::uint32_t code);

} // namespace platform::detail
