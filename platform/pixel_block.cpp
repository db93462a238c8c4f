#include "platform/pixel_block.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include <sys/mman.h>

namespace platform {
namespace {

// Below this a block lives on the heap: a mapping costs more than it saves.
constexpr std::size_t kMappedFrom = 1024 * 1024;
// The size of a transparent huge page; mappings start on such a boundary so
// that the kernel can back them with huge pages and move them whole.
constexpr std::uintptr_t kHugePage = 2 * 1024 * 1024;

// `size` bytes of fresh address space aligned to kHugePage, with `protection`;
// null when there is none.
std::uint8_t* MapAligned(std::size_t size, int protection)
{
    const std::size_t padded = size + kHugePage;
    void* raw = mmap(nullptr, padded, protection, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED)
        return nullptr;
    const auto start = reinterpret_cast<std::uintptr_t>(raw);
    const std::uintptr_t aligned = (start + kHugePage - 1) & ~(kHugePage - 1);
    const std::uintptr_t end = start + padded;
    const std::uintptr_t used = aligned + ((size + 4095) & ~std::uintptr_t{4095});
    if (aligned > start)
        munmap(raw, aligned - start);
    if (end > used)
        munmap(reinterpret_cast<void*>(used), end - used);
    return reinterpret_cast<std::uint8_t*>(aligned);
}

std::uint8_t* MapPixels(std::size_t size)
{
    std::uint8_t* pixels = MapAligned(size, PROT_READ | PROT_WRITE);
    if (pixels != nullptr)
        madvise(pixels, size, MADV_HUGEPAGE);
    return pixels;
}

} // namespace

TPixelBlock::Region::~Region()
{
    if (mapped)
        munmap(data, size);
    else
        std::free(data);
}

TPixelBlock TPixelBlock::Allocate(std::size_t size)
{
    TPixelBlock block;
    if (size == 0)
        return block;
    const bool mapped = size >= kMappedFrom;
    auto* data = mapped ? MapPixels(size) : static_cast<std::uint8_t*>(std::calloc(size, 1));
    if (data != nullptr)
        block.region_ = std::make_shared<Region>(data, size, mapped);
    return block;
}

TPixelBlock TPixelBlock::Share() const
{
    TPixelBlock shared;
    shared.region_ = region_;
    return shared;
}

bool TPixelBlock::CopyToNewRegion()
{
    TPixelBlock copy = Allocate(region_->size);
    if (!copy)
        return false;
    std::memcpy(copy.Data(), region_->data, region_->size);
    region_ = std::move(copy.region_);
    return true;
}

bool TPixelBlock::MakeOwn() { return !IsShared() || CopyToNewRegion(); }

bool TPixelBlock::Relocate()
{
    if (!region_ || IsShared())
        return false;
    if (!region_->mapped)
        return CopyToNewRegion();
    // The pages move to reserved address space; nothing is copied.
    std::uint8_t* target = MapAligned(region_->size, PROT_NONE);
    if (target == nullptr)
        return false;
    void* moved = mremap(region_->data, region_->size, region_->size, MREMAP_MAYMOVE | MREMAP_FIXED, target);
    if (moved == MAP_FAILED) {
        munmap(target, region_->size);
        return false;
    }
    region_->data = static_cast<std::uint8_t*>(moved);
    return true;
}

} // namespace platform
