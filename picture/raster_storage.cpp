/*
 * Answers the bitmap's queries by checking which alternative the State holds. Only section and
 * device states have a handle, and only in-memory and section states have a header, bits and a
 * size. Every other case gives a null or zero result.
 */
#include "picture/raster_storage.h"

#include "platform/gdi.h"
#include "platform/shared_pixels.h"

namespace picture::storage {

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
        return memory->bits.Data();
    if (const auto* section = std::get_if<InSection>(&state)) {
        platform::BITMAP description{};
        // The section's pixel address is asked of the system on each call, because making shared
        // pixels the section's own can move them; a failed query gives null.
        return platform::GetObject(section->section.Get(), &description)
                   ? static_cast<std::uint8_t*>(description.bmBits)
                   : nullptr;
    }
    return nullptr;
}

bool MakeBitsOwn(State& state)
{
    if (auto* memory = std::get_if<InMemory>(&state))
        return memory->bits.MakeOwn();
    if (auto* section = std::get_if<InSection>(&state))
        return platform::OwnSectionPixels(section->section.Get());
    // Empty and device states have no shared pixels to copy, so there is nothing that can fail.
    return true;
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
