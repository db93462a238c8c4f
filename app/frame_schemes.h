#pragma once
// The sub-schemes of the three frames: each owns one captioned frame on the
// main window and an edge with no inputs and no values.

#include "elements/controls.h"
#include "elements/multi_element.h"

#include <memory>
#include <string>

namespace app {

class TChildGroupBoxScheme : public elements::TSubScheme {
public:
    // The frame's control is made, on the main window, when the main scheme initialises its controls.
    TChildGroupBoxScheme(elements::THIMultiElement& container, int left, int top, int width, int height,
                         std::string caption);
    ~TChildGroupBoxScheme() override;

    std::unique_ptr<elements::THIEditMulti> Edge;
    std::unique_ptr<elements::THIGroupBox> Box;
};

// " опции ", around the buttons, the size list and the edit fields.
class TClassChildGroupBox_8B467EC final : public TChildGroupBoxScheme {
public:
    explicit TClassChildGroupBox_8B467EC(elements::THIMultiElement& container);
};

// " изображение ", around the preview.
class TClassChildGroupBox_8B47F50 final : public TChildGroupBoxScheme {
public:
    explicit TClassChildGroupBox_8B47F50(elements::THIMultiElement& container);
};

// " о программе ", around the description.
class TClassChildGroupBox_8B55F3C final : public TChildGroupBoxScheme {
public:
    explicit TClassChildGroupBox_8B55F3C(elements::THIMultiElement& container);
};

// The frame a container's sub-scheme owns; null when it holds no frame.
elements::THIGroupBox* FrameOf(const elements::THIMultiElement& container);

} // namespace app
