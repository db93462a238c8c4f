#include "platform/resources.h"

#include "platform/gdi.h"
#include "platform/gdi_scope.h"

#include <array>
#include <cerrno>
#include <string_view>

namespace platform {
namespace {

// A picture of an icon: '#' the first colour, '+' the second, '.' transparent.
struct IconPicture {
    std::string_view name;
    COLORREF first;
    COLORREF second;
    std::array<std::string_view, 16> rows;
};

// The program's icon: a dark blue frame with a white picture inside, on a transparent ground.
constexpr IconPicture kVoro{
    "VORO",
    RGB(0x00, 0x00, 0x80),
    RGB(0xFF, 0xFF, 0xFF),
    {
        "................",
        ".##############.",
        ".#++++++++++++#.",
        ".#+++##+++++++#.",
        ".#++####++++++#.",
        ".#++####++++++#.",
        ".#+++##+++++#+#.",
        ".#++++++++###+#.",
        ".#+++++++######.",
        ".#++#+++#######.",
        ".#+###+########.",
        ".##############.",
        ".##############.",
        ".##############.",
        "................",
        "................",
    },
};

constexpr IconPicture kIcons[] = {kVoro};

constexpr bool IsSquare(const IconPicture& picture)
{
    for (std::string_view row : picture.rows)
        if (row.size() != picture.rows.size())
            return false;
    return true;
}
static_assert(IsSquare(kVoro), "every row of an icon picture is as long as the picture is tall");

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

HICON MakeIcon(const IconPicture& picture)
{
    const int size = static_cast<int>(picture.rows.size());
    const HBITMAP color = CreateBitmap(size, size, 1, 32, nullptr);
    const HBITMAP mask = CreateBitmap(size, size, 1, 1, nullptr);
    {
        const MemoryDc colorDc, maskDc;
        const Selection colorSelection(colorDc, color), maskSelection(maskDc, mask);
        for (int y = 0; y < size; ++y) {
            for (int x = 0; x < size; ++x) {
                const char c = picture.rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)];
                SetPixel(colorDc, x, y, c == '#' ? picture.first : c == '+' ? picture.second : 0);
                SetPixel(maskDc, x, y, c == '.' ? 0xFFFFFF : 0);
            }
        }
    }
    const ICONINFO info{true, 0, 0, mask, color};
    const HICON icon = CreateIconIndirect(&info);
    DeleteObject(color);
    DeleteObject(mask);
    return icon;
}

} // namespace

HICON LoadIconResource(std::string_view name)
{
    for (const IconPicture& picture : kIcons)
        if (SameName(picture.name, name))
            return MakeIcon(picture);
    SetLastError(ENOENT);
    return {};
}

} // namespace platform
