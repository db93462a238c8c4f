#pragma once
// THIMainForm, the main window: a top-level window with a fixed dialog frame
// whose start hook fires onSchemeStart and whose closing ends dispatch.

#include "elements/win.h"

namespace elements {

// Points: output onSchemeStart; offered value WindowHandle.
class THIMainForm final : public THIWin {
public:
    // Registers the start hook.
    THIMainForm();

    // SendNone on onSchemeStart.
    void Start();

    const char* ClassName() const override { return "THIMainForm"; }
    std::vector<TPoint> Points() override;

    std::string Caption;
    // The icon resource of the window and of the application.
    std::string IconResource = "VORO";
    // 3: a fixed dialog frame, without sizing border, minimise or maximise box.
    int BorderStyle = 3;

    TEventLink onSchemeStart;

    // The frame of the original platform around the client area: the client
    // area of an outer Width x Height window is this much smaller.
    static constexpr int kFrameWidth = 6;
    static constexpr int kFrameHeight = 28;

protected:
    QWidget* CreateControl(QWidget* parent) override;
    void Place(QWidget& control) override;
    void Resize(std::int32_t width, std::int32_t height) override;
};

} // namespace elements
