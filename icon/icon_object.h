#pragma once
// TIconObject: the in-memory icon, an owned icon handle with its size in pixels.

#include "platform/gdi_types.h"

#include <cstdint>
#include <memory>
#include <string>

namespace icon {

class TIconObject {
public:
    static std::unique_ptr<TIconObject> CreateIconObject();

    TIconObject() = default;
    TIconObject(const TIconObject&) = delete;
    TIconObject& operator=(const TIconObject&) = delete;
    ~TIconObject();

    bool IsEmpty() const { return !handle_; }
    // Destroys the held icon unless it is shared.
    void Clear();
    // Takes ownership of `handle`; the size becomes its mask's width.
    void SetHandle(platform::HICON handle);

    platform::HICON Handle() const { return handle_; }
    std::int32_t Size() const { return size_; }
    void SetSize(std::int32_t size) { size_ = size; }
    bool Shared() const { return shared_; }
    void SetShared(bool shared) { shared_ = shared; }

    // Writes this icon as the only image of an .ico file.
    void SaveToFile(const std::string& path);

private:
    std::int32_t size_ = 32;
    platform::HICON handle_{};
    bool shared_ = false;
};

} // namespace icon
