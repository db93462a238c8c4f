/*
 * Looks resources up by a linear scan of the generated table. Names are compared with only ASCII
 * letters folded to lower case, so the first entry whose name matches wins, and every other byte
 * must match exactly.
 */
#include "platform/resources.h"

#include "platform/gdi.h"
#include "platform/resource_table.h"

#include <cerrno>

namespace platform {
namespace {

bool SameName(std::string_view a, std::string_view b)
{
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (lower(a[i]) != lower(b[i]))
            return false;
    return true;
}

} // namespace

std::span<const std::uint8_t> FindResource(std::string_view name)
{
    for (const TResourceEntry& entry : kResourceTable)
        if (SameName(entry.Name, name))
            return entry.Bytes;
    SetLastError(ENOENT);
    return {};
}

} // namespace platform
