#include "elements/application.h"

#include "elements/qt_text.h"

#include <QCoreApplication>

#include <filesystem>
#include <system_error>

namespace elements {

void THIApplication::SetTitle(const std::string& title)
{
    title_ = title;
    // The application name, not the display name: Qt would append a display name to every window title.
    QCoreApplication::setApplicationName(ToQString(title));
}

void THIApplication::OfferExePath(TData& value)
{
    std::error_code error;
    const std::filesystem::path path = std::filesystem::read_symlink("/proc/self/exe", error);
    value = TData::Text(error ? std::string() : path.string());
}

std::vector<TPoint> THIApplication::Points()
{
    return {ValuePoint("ExePath", Route<&THIApplication::OfferExePath>)};
}

} // namespace elements
