#pragma once
// TPixelBlock: zero-filled memory for the pixel rows of one bitmap, which
// other bitmaps can share without a copy. Like an implicitly shared image
// buffer, an owner that is about to write calls MakeOwn, which gives it a copy
// of its own while another owner still shares the pixels; reading never copies.
//
// Large blocks are mappings of their own, with transparent huge pages asked
// for: a camera-sized picture then costs tens of page faults instead of tens
// of thousands. Small ones live on the heap.
//
// One thread per block and its shares: whether to copy is decided by the
// share count (IsShared), which is only sound while no other thread can add
// or drop a share between that look and the write. The count itself is
// atomic, so freeing shares on different threads is safe; deciding on it is
// not. The window does everything on its one thread. The converter's jobs
// keep to it too: each picture's bitmaps, and so every share of their pixels,
// are made, shared and freed by the one job that converts that picture; what
// leaves the job is bytes (the icon's entries in its file), and the committer
// thread gets nothing but those files.

#include <cstddef>
#include <cstdint>
#include <memory>

namespace platform {

class TPixelBlock {
public:
    TPixelBlock() = default;
    TPixelBlock(TPixelBlock&&) noexcept = default;
    TPixelBlock& operator=(TPixelBlock&&) noexcept = default;
    TPixelBlock(const TPixelBlock&) = delete;
    TPixelBlock& operator=(const TPixelBlock&) = delete;

    // `size` zero bytes; an empty block when memory is short or `size` is 0.
    static TPixelBlock Allocate(std::size_t size);

    // Another owner of the same pixels, at the same address. Neither owner
    // writes before its MakeOwn.
    TPixelBlock Share() const;
    // Makes the pixels this owner's alone: when they are shared, this owner
    // gets a copy at a new address. False (and nothing changed) when memory is short.
    bool MakeOwn();
    bool IsShared() const { return region_ && region_.use_count() > 1; }
    // Gives pixels that no one else shares a new address, without copying a
    // large block. False (and nothing changed) when they are shared or memory is short.
    bool Relocate();

    std::uint8_t* Data() const { return region_ ? region_->data : nullptr; }
    std::size_t Size() const { return region_ ? region_->size : 0; }
    explicit operator bool() const { return region_ != nullptr; }

private:
    // This owner's pixels become a copy at a new address.
    bool CopyToNewRegion();

    struct Region {
        Region(std::uint8_t* pixels, std::size_t bytes, bool isMapped) : data(pixels), size(bytes), mapped(isMapped) {}
        Region(const Region&) = delete;
        Region& operator=(const Region&) = delete;
        ~Region();

        std::uint8_t* data;
        std::size_t size;
        bool mapped;
    };

    std::shared_ptr<Region> region_;
};

} // namespace platform
