#include "picture/raster_storage.h"

#include "platform/gdi.h"

namespace picture::storage {

void OwnedHandle::Reset()
{
    if (handle_)
        platform::DeleteObject(Release());
}

platform::HBITMAP HandleOf(const State& state)
{
    if (const auto* section = std::get_if<InSection>(&state))
        return section->section.Get();
    if (const auto* device = std::get_if<Device>(&state))
        return device->handle.Get();
    return {};
}

platform::BITMAPINFO* HeaderOf(const State& state)
{
    if (const auto* memory = std::get_if<InMemory>(&state))
        return memory->header.get();
    if (const auto* section = std::get_if<InSection>(&state))
        return section->header.get();
    return nullptr;
}

std::uint8_t* BitsOf(const State& state)
{
    if (const auto* memory = std::get_if<InMemory>(&state))
        return memory->bits.get();
    if (const auto* section = std::get_if<InSection>(&state))
        return section->bits;
    return nullptr;
}

std::int32_t SizeOf(const State& state)
{
    if (const auto* memory = std::get_if<InMemory>(&state))
        return memory->size;
    if (const auto* section = std::get_if<InSection>(&state))
        return section->size;
    return 0;
}

} // namespace picture::storage
