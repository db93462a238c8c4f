// The read side of TIconObject: an icon from an .ico or .cur file, and the
// icon as a picture.

#include "icon/icon_object.h"

#include "picture/ico_reader.h"
#include "platform/diagnostic.h"
#include "platform/gdi.h"
#include "platform/stream.h"

#include <system_error>
#include <utility>

namespace icon {

namespace {

// The wanted width of an object whose Size is 0: the system's icon width.
constexpr std::int32_t kSystemIconWidth = 32;

} // namespace

void TIconObject::LoadFromFile(const std::string& fileName)
{
    platform::TFileStream stream = platform::TFileStream::OpenRead(fileName);
    LoadFromStream(stream);
    if (!stream.IsOpen()) {
        diagnostic_ = platform::CannotOpenDiagnostic(stream.OpenError());
    }
}

void TIconObject::LoadFromStream(platform::TStream& stream)
{
    const std::int32_t wanted = size_ != 0 ? size_ : kSystemIconWidth;
    Clear();
    picture::IcoReadResult result = picture::ReadIcon(stream, wanted);
    if (result.size != 0) {
        size_ = result.size;
    }
    icon_.Hold(result.handle.Release());
    diagnostic_ = std::move(result.diagnostic);
}

platform::HBITMAP TIconObject::ConvertToBitmap(platform::COLORREF color) const
{
    return picture::IconToBitmap(icon_.Get(), size_, color).Release();
}

void TIconObject::Draw(platform::HDC dc, int x, int y) const
{
    if (icon_) {
        platform::DrawIconEx(dc, x, y, icon_.Get(), size_, size_, 0, {}, platform::DI_NORMAL);
    }
}

} // namespace icon
