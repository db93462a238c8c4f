#pragma once
// THIPictureStream, the picture loader element: turns a file name into a
// bitmap with the reader of the file's extension and sends it on.

#include "elements/element.h"

#include <string>

namespace elements {

// Shows the user that the program is busy, from Begin to End. The window
// gives the picture loader one that sets the wait cursor.
class TBusySignal {
public:
    virtual ~TBusySignal() = default;
    virtual void Begin() = 0;
    virtual void End() = 0;
};

// Points: input doLoad; output onLoad; data link FileName.
class THIPictureStream final : public TElement {
public:
    // The name is ReadText of the value through the FileName link with the
    // FileName property as default. A missing file, a folder or an extension
    // without a reader sends nothing; otherwise one vkBitmap value goes on
    // onLoad (an empty bitmap after a failed read), and the bitmap is
    // destroyed when the send returns. Keeps nothing between calls. Busy, when
    // set, is signalled for the reading only: it begins before the file is
    // opened and ends before anything is sent.
    void DoLoad(TData& value);

    const char* ClassName() const override { return "THIPictureStream"; }
    std::vector<TPoint> Points() override;

    // Property: the name used when the link is not connected and the incoming value does not give one.
    std::string FileName;
    TBusySignal* Busy = nullptr;
    TEventLink FileNameLink;
    TEventLink onLoad;
};

} // namespace elements
