/*
 * Turns an icon's bytes into its sheet as a PNG and writes it through an atomic file stream, so
 * every failure becomes one "cannot write SHEET: reason". WriteIconSheetOfFile reads the icon back
 * from disk and hands its bytes to WriteIconSheet, which runs Write and turns an allocation
 * failure into "not enough memory".
 */
#include "convert/icon_sheet_file.h"

#include "convert/icon_sheet.h"
#include "picture/rgba/file_bytes.h"
#include "platform/atomic_file.h"
#include "platform/diagnostic.h"

#include <new>

namespace convert {

namespace {

platform::Failure CannotWrite(const std::string& sheet, const std::string& reason)
{
    return {platform::Explained("cannot write " + sheet, reason)};
}

platform::Outcome Write(std::span<const std::uint8_t> icon, const std::string& sheet)
{
    const auto png = IconSheetPng(icon);
    if (!png) {
        return CannotWrite(sheet, png.Diagnostic());
    }
    platform::TAtomicFileStream file(sheet);
    if (!file.IsOpen()) {
        return CannotWrite(sheet, file.Diagnostic());
    }
    const auto size = static_cast<std::int64_t>(png->size());
    // A short write, a failure the stream notes later, or a failed commit each fail; the general
    // reason is used only when the stream gives no diagnostic of its own.
    if (file.Write(png->data(), size) != size || file.WriteFailed() || !file.Commit()) {
        return CannotWrite(sheet, file.Diagnostic().empty() ? "not every byte could be written" : file.Diagnostic());
    }
    return std::nullopt;
}

} // namespace

platform::Outcome WriteIconSheet(std::span<const std::uint8_t> icon, const std::string& sheet)
{
    try {
        return Write(icon, sheet);
    } catch (const std::bad_alloc&) {
        return CannotWrite(sheet, "not enough memory");
    }
}

platform::Outcome WriteIconSheetOfFile(const std::string& iconFile, const std::string& sheet)
{
    const auto bytes = picture::ReadFileBytes(iconFile);
    if (!bytes) {
        return CannotWrite(sheet, "the icon cannot be read back: " + bytes.Diagnostic());
    }
    return WriteIconSheet(*bytes, sheet);
}

} // namespace convert
