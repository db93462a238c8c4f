/*
 * Calls a caller's maker for each size index in order and collects the entries it makes. The first
 * failure ends the loop: the entries made so far are dropped, and the maker's diagnostic is
 * wrapped in a message naming that size.
 */
#include "convert/size_entries.h"

#include "platform/diagnostic.h"

#include <string>
#include <utility>

namespace convert {

MadeEntries EntriesOfEachSize(std::span<const int> sizes,
                              const std::function<platform::Expected<IconEntry>(std::size_t)>& makeEntry)
{
    std::vector<IconEntry> entries;
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        platform::Expected<IconEntry> entry = makeEntry(i);
        if (!entry) {
            // For sizes {16, 32} where makeEntry(1) fails, the message reads "cannot make an icon
            // of 32 x 32 pixels".
            const std::string size = std::to_string(sizes[i]);
            return platform::Failure{
                platform::Explained("cannot make an icon of " + size + " x " + size + " pixels", entry.Diagnostic())};
        }
        entries.push_back(std::move(*entry));
    }
    return entries;
}

MadeEntries EntriesOfPicture(const picture::RgbaImage& picture, std::span<const int> sizes, bool onWhite,
                             const IconOptions& options)
{
    return EntriesOfEachSize(sizes, [&](std::size_t i) {
        // Each size is scaled separately from the whole picture, with the filter that FilterFor
        // picks for `onWhite`.
        return StoreImage(IconPixels(picture, sizes[i], onWhite, FilterFor(options, onWhite), LightFor(options),
                                     options.whiteTolerance),
                          options.storage);
    });
}

MadeEntries WindowIconsOfEachSize(std::span<const int> sizes, Storage storage,
                                  const std::function<platform::UniqueIcon(std::size_t)>& makeIcon)
{
    return EntriesOfEachSize(sizes, [&](std::size_t index) -> platform::Expected<IconEntry> {
        platform::UniqueIcon icon = makeIcon(index);
        if (!icon) {
            // A null icon fails without a diagnostic of its own, so EntriesOfEachSize's size
            // message is all that explains it.
            return platform::Failure{};
        }
        return StoreWindowIcon(std::move(icon), sizes[index], storage);
    });
}

} // namespace convert
