#pragma once
// One stored icon image per size asked for, each made by the caller: the
// first that cannot be made ends the icon, and the reason names its size.

#include "convert/icon_entries.h"
#include "convert/icon_images.h"
#include "platform/gdi_scope.h"
#include "platform/result.h"

#include <cstddef>
#include <functional>
#include <span>
#include <vector>

namespace convert {

// The images of one picture's icon, one per size, in order.
using MadeEntries = platform::Expected<std::vector<IconEntry>>;

// The entry of each size, as `makeEntry` makes it from the size's index.
MadeEntries EntriesOfEachSize(std::span<const int> sizes,
                              const std::function<platform::Expected<IconEntry>(std::size_t)>& makeEntry);

// Every size made from one whole picture in RGBA (IconPixels), the one way or
// the other, with the filter, light and white tolerance of `options`.
MadeEntries EntriesOfPicture(const picture::RgbaImage& picture, std::span<const int> sizes, bool onWhite,
                             const IconOptions& options);

// The same for icons made the window's way by `makeIcon`, stored as `storage`
// asks; an icon that cannot be made (none given) fails its size.
MadeEntries WindowIconsOfEachSize(std::span<const int> sizes, Storage storage,
                                  const std::function<platform::UniqueIcon(std::size_t)>& makeIcon);

} // namespace convert
