#pragma once
// Where a TRasterBitmap's pixels are: nowhere, in plain memory with their
// header block, inside a section with their header block, or in a
// device-dependent bitmap. One value says which, so no combination of fields
// can disagree with another.

#include "platform/gdi_types.h"

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <utility>
#include <variant>

namespace picture::storage {

struct FreeBits {
    void operator()(std::uint8_t* p) const { std::free(p); }
};
using OwnedBits = std::unique_ptr<std::uint8_t, FreeBits>;

// A GDI bitmap that is deleted with its owner. The owner deselects it from
// every device context first: a selected bitmap cannot be deleted.
class OwnedHandle {
public:
    OwnedHandle() = default;
    explicit OwnedHandle(platform::HBITMAP handle) : handle_(handle) {}
    OwnedHandle(OwnedHandle&& other) noexcept : handle_(other.Release()) {}
    OwnedHandle& operator=(OwnedHandle&& other) noexcept
    {
        if (this != &other) {
            Reset();
            handle_ = other.Release();
        }
        return *this;
    }
    ~OwnedHandle() { Reset(); }

    platform::HBITMAP Get() const { return handle_; }
    platform::HBITMAP Release() { return std::exchange(handle_, platform::HBITMAP{}); }
    void Reset();

private:
    platform::HBITMAP handle_{};
};

struct Empty {};

// Device-independent pixels in memory the bitmap owns.
struct InMemory {
    std::unique_ptr<platform::BITMAPINFO> header;
    OwnedBits bits;
    std::int32_t size = 0;
};

// Device-independent pixels inside a section; the section owns them.
struct InSection {
    std::unique_ptr<platform::BITMAPINFO> header;
    OwnedHandle section;
    std::uint8_t* bits = nullptr;
    std::int32_t size = 0;
};

struct Device {
    OwnedHandle handle;
};

using State = std::variant<Empty, InMemory, InSection, Device>;

// What the bitmap's queries report of a state.
platform::HBITMAP HandleOf(const State& state);
platform::BITMAPINFO* HeaderOf(const State& state);
std::uint8_t* BitsOf(const State& state);
std::int32_t SizeOf(const State& state);

} // namespace picture::storage
