/*
 * Each frame sub-scheme is a TChildGroupBoxScheme that owns an edge on its container and a group
 * box with a position, size, caption and colour. The three subclasses only set those values for
 * their frame. FrameOf returns the box of whichever of them a container built.
 */
#include "app/frame_schemes.h"

namespace app {

TChildGroupBoxScheme::TChildGroupBoxScheme(elements::THIMultiElement& container, int left, int top, int width,
                                           int height, std::string caption)
    : Edge(std::make_unique<elements::THIEditMulti>(container, 0)),
      Box(std::make_unique<elements::THIGroupBox>())
{
    Box->Left = left;
    Box->Top = top;
    Box->Width = width;
    Box->Height = height;
    Box->Caption = std::move(caption);
    // The same value the main scheme calls kButtonFace.
    Box->Color = 0xFF00000F;
}

TChildGroupBoxScheme::~TChildGroupBoxScheme()
{
    // Releases Edge before Box; by default, members would go in reverse declaration order, Box
    // first.
    Edge.reset();
    Box.reset();
}

TClassChildGroupBox_8B467EC::TClassChildGroupBox_8B467EC(elements::THIMultiElement& container)
    : TChildGroupBoxScheme(container, 5, 5, 280, 75, " опции ")
{
}

TClassChildGroupBox_8B47F50::TClassChildGroupBox_8B47F50(elements::THIMultiElement& container)
    : TChildGroupBoxScheme(container, 290, 5, 140, 150, " изображение ")
{
}

TClassChildGroupBox_8B55F3C::TClassChildGroupBox_8B55F3C(elements::THIMultiElement& container)
    : TChildGroupBoxScheme(container, 5, 85, 280, 70, " о программе ")
{
}

elements::THIGroupBox* FrameOf(const elements::THIMultiElement& container)
{
    auto* frame = dynamic_cast<TChildGroupBoxScheme*>(container.SubScheme());
    return frame != nullptr ? frame->Box.get() : nullptr;
}

} // namespace app
