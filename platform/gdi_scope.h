#pragma once
// Scoped ownership of device contexts, brushes and selections, so that every
// path out of a drawing routine gives back what it took.

#include "platform/gdi.h"

namespace platform {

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

class SolidBrush {
public:
    explicit SolidBrush(COLORREF color) : brush_(CreateSolidBrush(color)) {}
    SolidBrush(const SolidBrush&) = delete;
    SolidBrush& operator=(const SolidBrush&) = delete;
    ~SolidBrush() { DeleteObject(brush_); }
    operator HBRUSH() const { return brush_; }

private:
    HBRUSH brush_;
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
