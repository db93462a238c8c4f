#pragma once
// TIconObject: the in-memory icon, an icon handle with its size in pixels.

#include "platform/gdi_scope.h"
#include "platform/gdi_types.h"

#include <cstdint>
#include <memory>
#include <string>

namespace platform {
class TStream;
}

namespace icon {

class TIconObject {
public:
    static std::unique_ptr<TIconObject> CreateIconObject();

    TIconObject() = default;
    TIconObject(const TIconObject&) = delete;
    TIconObject& operator=(const TIconObject&) = delete;

    bool IsEmpty() const { return !icon_; }
    // Destroys the held icon unless it is shared, and ends the sharing.
    void Clear() { icon_.Clear(); }
    // Takes ownership of `handle`; the size becomes its mask's width. The
    // handle held already changes nothing.
    void SetHandle(platform::HICON handle);

    platform::HICON Handle() const { return icon_.Get(); }
    std::int32_t Size() const { return size_; }
    void SetSize(std::int32_t size) { size_ = size; }
    // A shared icon belongs to someone else: neither Clear nor the end of the object destroys it.
    bool Shared() const { return icon_.Shared(); }
    void SetShared(bool shared) { icon_.SetShared(shared); }

    // Writes this icon as the only image of an .ico file.
    void SaveToFile(const std::string& path);

    // Reads the image of an .ico or .cur file whose width is nearest to Size
    // (32 when Size is 0). Success leaves the new icon and Size its width;
    // failure leaves the object empty, the stream back where it started, and
    // Size as it was or, when an image had been chosen, that image's width.
    void LoadFromFile(const std::string& fileName);
    void LoadFromStream(platform::TStream& stream);
    // A new device-dependent bitmap of Size x Size: `color` with the icon drawn
    // over it. The caller owns it; 0 for an empty icon.
    platform::HBITMAP ConvertToBitmap(platform::COLORREF color) const;
    // Draws the icon at Size x Size; nothing for an empty icon.
    void Draw(platform::HDC dc, int x, int y) const;
    // Why the last read failed; empty after a good one.
    const std::string& Diagnostic() const { return diagnostic_; }

private:
    std::int32_t size_ = 32;
    platform::HeldIcon icon_;
    std::string diagnostic_;
};

} // namespace icon
