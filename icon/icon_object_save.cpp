/*
 * Saves one icon as a one-item list through the quiet file writer.
 */
#include "icon/icon_object.h"

#include "icon/ico_writer.h"

namespace icon {

void TIconObject::SaveToFile(const std::string& path)
{
    TIconObject* const only[] = {this};
    SaveIcons2File(only, 0, path);
}

} // namespace icon
