#pragma once
// The window tools: centring a window on the screen, moving its edges,
// reading its size, dragging it with the mouse, and keeping it on top. Each
// reads the window it acts on through its Window data link (ReadInt, default
// 0) when it runs; a handle that names no window makes it do nothing.

#include "elements/element.h"

#include <cstdint>
#include <memory>

class QObject;

namespace elements {

// Where a window of w x h goes to be centred on a screen of sw x sh, as real
// numbers: left sw / 2 - w / 2, top sh / 2 - h / 2.
struct TCentredOrigin {
    double Left;
    double Top;
};
TCentredOrigin CentredOrigin(std::uint16_t screenWidth, std::uint16_t screenHeight, std::int32_t width,
                             std::int32_t height);

// Points: input doCentre; data links Width, Height; outputs onTop, onLeft.
class THIFormToCenter final : public TElement {
public:
    // Centres a window of the size the links give (else the default size) on
    // the primary screen: sends the top, then the left, as reals.
    void DoCentre(TData& value);

    const char* ClassName() const override { return "THIFormToCenter"; }
    std::vector<TPoint> Points() override;

    std::int32_t DefaultWidth = 0;
    std::int32_t DefaultHeight = 0;
    TEventLink WidthLink;
    TEventLink HeightLink;
    TEventLink onTop;
    TEventLink onLeft;
};

// Points: inputs doSetLeft, doSetTop; data link Window.
class THIPosWindow final : public TElement {
public:
    // Moves the window's left (top) edge to ReadInt of the value, keeping its
    // other edge and its size, without activating it or changing its stacking.
    void DoSetLeft(TData& value);
    void DoSetTop(TData& value);

    const char* ClassName() const override { return "THIPosWindow"; }
    std::vector<TPoint> Points() override;

    TEventLink Window;
};

// Points: offered values Width, Height; data link Window.
class THISizeWindow final : public TElement {
public:
    // The window's outer width and height as vkInteger.
    void OfferWidth(TData& value);
    void OfferHeight(TData& value);

    const char* ClassName() const override { return "THISizeWindow"; }
    std::vector<TPoint> Points() override;

    TEventLink Window;
};

// Points: input doDrag; data link Window.
class THIMoveWindow final : public TElement {
public:
    THIMoveWindow();
    ~THIMoveWindow() override;

    // Lets the user drag the window with the mouse until the button is
    // released: the window system moves it when it can, else the window
    // follows the mouse itself.
    void DoDrag(TData& value);

    const char* ClassName() const override { return "THIMoveWindow"; }
    std::vector<TPoint> Points() override;

    TEventLink Window;

private:
    std::unique_ptr<QObject> follower_;
};

// Points: input doStayOnTop; data link Window.
class THIWinTools final : public TElement {
public:
    // The integer 0 takes the window out of the always-on-top layer; any other
    // value puts it in. Position and size stay; the window is activated.
    void DoStayOnTop(TData& value);

    const char* ClassName() const override { return "THIWinTools"; }
    std::vector<TPoint> Points() override;

    TEventLink Window;
};

} // namespace elements
