#pragma once
// THIDropFile: files dropped on a window, sent one full name at a time.

#include "elements/win.h"

#include <memory>

class QObject;

namespace elements {

// Points: outputs onDropStart, onFileDropped, onDropEnd.
class THIDropFile final : public TElement {
public:
    // Attaches to `window`, whose control must exist by the time the scheme
    // starts; registers the start hook that makes the window accept drops.
    explicit THIDropFile(THIWin& window);
    // The window stops accepting dropped files.
    ~THIDropFile() override;

    // Makes the window accept dropped files, wherever on it they land: over a
    // control (an edit field included) they are the window's too.
    void Start();
    // A drop of these full names: none on onDropStart, each name on
    // onFileDropped in the order given, then none on onDropEnd.
    void Dropped(const std::vector<std::string>& names);

    const char* ClassName() const override { return "THIDropFile"; }
    std::vector<TPoint> Points() override;

    TEventLink onDropStart;
    TEventLink onFileDropped;
    TEventLink onDropEnd;

private:
    THIWin* window_;
    std::unique_ptr<QObject> watcher_;
};

} // namespace elements
