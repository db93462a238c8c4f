#pragma once
// Scoped ownership of device contexts, brushes, selections, bitmaps and
// icons, so that every path out of a drawing routine gives back what it took.

#include "platform/gdi.h"

#include <utility>

namespace platform {

// Owns one handle of the raster layer and frees it when it ends. Move-only;
// Release() hands the handle on without freeing it.
template <class Handle, class Free>
class UniqueHandle {
public:
    UniqueHandle() = default;
    explicit UniqueHandle(Handle handle) : handle_(handle) {}
    UniqueHandle(UniqueHandle&& other) noexcept : handle_(other.Release()) {}
    UniqueHandle& operator=(UniqueHandle&& other) noexcept
    {
        if (this != &other)
            Reset(other.Release());
        return *this;
    }
    UniqueHandle(const UniqueHandle&) = delete;
    UniqueHandle& operator=(const UniqueHandle&) = delete;
    ~UniqueHandle() { Reset(); }

    Handle Get() const { return handle_; }
    explicit operator bool() const { return static_cast<bool>(handle_); }
    [[nodiscard]] Handle Release() { return std::exchange(handle_, Handle{}); }
    void Reset(Handle handle = {})
    {
        if (handle_)
            Free{}(handle_);
        handle_ = handle;
    }

private:
    Handle handle_{};
};

struct FreeObject {
    void operator()(HGDIOBJ object) const { DeleteObject(object); }
};
struct FreeIcon {
    void operator()(HICON icon) const { DestroyIcon(icon); }
};
using UniqueBitmap = UniqueHandle<HBITMAP, FreeObject>;
using UniqueBrush = UniqueHandle<HBRUSH, FreeObject>;
using UniqueIcon = UniqueHandle<HICON, FreeIcon>;

// A new brush of one colour.
inline UniqueBrush SolidBrushOf(COLORREF color) { return UniqueBrush(CreateSolidBrush(color)); }

// An icon held as its owner, or on loan while it is shared: a shared icon
// belongs to someone else and is never destroyed here. Every Clear ends the
// sharing, so the next icon held is owned again.
class HeldIcon {
public:
    HeldIcon() = default;
    HeldIcon(const HeldIcon&) = delete;
    HeldIcon& operator=(const HeldIcon&) = delete;
    ~HeldIcon() { Clear(); }

    HICON Get() const { return icon_.Get(); }
    explicit operator bool() const { return static_cast<bool>(icon_); }
    bool Shared() const { return shared_; }
    void SetShared(bool shared) { shared_ = shared; }

    // Destroys the icon unless it is shared, and holds none.
    void Clear()
    {
        if (shared_)
            static_cast<void>(icon_.Release());
        icon_.Reset();
        shared_ = false;
    }
    // Holds `icon` as its owner, after clearing the one held. False, and
    // nothing changed, when `icon` is the one held already.
    bool Hold(HICON icon)
    {
        if (icon == icon_.Get())
            return false;
        Clear();
        icon_.Reset(icon);
        return true;
    }

private:
    UniqueIcon icon_;
    bool shared_ = false;
};

class ScreenDc {
public:
    ScreenDc() : dc_(GetDC(0)) {}
    ScreenDc(const ScreenDc&) = delete;
    ScreenDc& operator=(const ScreenDc&) = delete;
    ~ScreenDc() { ReleaseDC(0, dc_); }
    operator HDC() const { return dc_; }

private:
    HDC dc_;
};

class MemoryDc {
public:
    explicit MemoryDc(HDC compatibleWith = {}) : dc_(CreateCompatibleDC(compatibleWith)) {}
    MemoryDc(const MemoryDc&) = delete;
    MemoryDc& operator=(const MemoryDc&) = delete;
    ~MemoryDc() { DeleteDC(dc_); }
    operator HDC() const { return dc_; }

private:
    HDC dc_;
};

// Selects an object into a context and selects the previous one back when it ends.
class Selection {
public:
    Selection(HDC dc, HGDIOBJ object) : dc_(dc), previous_(SelectObject(dc, object)) {}
    Selection(const Selection&) = delete;
    Selection& operator=(const Selection&) = delete;
    ~Selection() { Restore(); }
    bool Succeeded() const { return static_cast<bool>(previous_); }
    void Restore()
    {
        if (previous_)
            SelectObject(dc_, previous_);
        previous_ = {};
    }

private:
    HDC dc_;
    HGDIOBJ previous_;
};

} // namespace platform
