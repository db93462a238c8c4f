#pragma once
// What the converter says of a picture it still made an icon of: its data
// ended early, or its colour profile could not be used. Said even when the
// run is quiet: it is about the picture, not the run.

#include <string>
#include <vector>

namespace convert {

struct PictureNotes {
    // When the picture's data ended before the picture did and the icon shows
    // what came before: what was missing ("12 of 480 rows missing"); else empty.
    std::string cutShort;
    // Why its embedded colour profile was not used ("the profile is damaged"); empty when it was, or it had none.
    std::string profileIgnored;

    bool Empty() const { return cutShort.empty() && profileIgnored.empty(); }
    // One line each, to follow the picture's name: "cut short: ...", "colour profile ignored: ...".
    std::vector<std::string> Lines() const
    {
        std::vector<std::string> lines;
        if (!cutShort.empty()) {
            lines.push_back("cut short: " + cutShort);
        }
        if (!profileIgnored.empty()) {
            lines.push_back("colour profile ignored: " + profileIgnored);
        }
        return lines;
    }
};

} // namespace convert
