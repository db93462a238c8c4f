#pragma once
// THIDir: creates a folder and its missing parents.

#include "elements/element.h"

#include <string>

namespace elements {

// Points: input doCreateFolder.
class THIDir final : public TElement {
public:
    // Makes the folder named by ValueToText of the value; the result is not reported.
    void DoCreateFolder(TData& value);

    const char* ClassName() const override { return "THIDir"; }
    std::vector<TPoint> Points() override;
};

// Creates the folder `path` after its missing parents. Succeeds for the root
// and for folders that exist; "" fails; one trailing "/" is ignored. A name
// without "/" is made in the current folder.
bool MakeFolder(std::string path);

} // namespace elements
