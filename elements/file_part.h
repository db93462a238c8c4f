#pragma once
// THIFilePart: splits a path into its folder, name and extension.

#include "elements/element.h"

#include <string>

namespace elements {

// Points: input doSplit; outputs onFolder, onName, onExtension; data link Source.
class THIFilePart final : public TElement {
public:
    // Reads the path with ReadText through Source; an empty path sends
    // nothing. Otherwise sends, each also when empty:
    //   onFolder     the path up to and including its last "/";
    //   onName       what follows it, without the name's extension unless NameWithExtension;
    //   onExtension  the path from its last "." on, searched over the whole
    //                path (folders included), without the dot when ExtensionWithoutDot.
    void DoSplit(TData& value);

    const char* ClassName() const override { return "THIFilePart"; }
    std::vector<TPoint> Points() override;

    bool NameWithExtension = false;
    bool ExtensionWithoutDot = false;
    TEventLink onFolder;
    TEventLink onName;
    TEventLink onExtension;
    TEventLink Source;
};

} // namespace elements
