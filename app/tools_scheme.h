#pragma once
// The window tools' sub-scheme: centres the main window once at start, puts
// it on top or not, and lets the user drag it.

#include "elements/multi_element.h"
#include "elements/timer.h"
#include "elements/data_elements.h"
#include "elements/window_tools.h"

#include <memory>

namespace app {

// Built by the container WindowTools: its input 0 drags the window, input 1
// sets stay-on-top; its data link 1 names the window.
class TClassMultiElement_8B54000 final : public elements::TSubScheme {
public:
    explicit TClassMultiElement_8B54000(elements::THIMultiElement& container);
    ~TClassMultiElement_8B54000() override;

    std::unique_ptr<elements::THIEditMulti> ToolsEdge;
    std::unique_ptr<elements::THIFormToCenter> CentreTool;
    std::unique_ptr<elements::THITimer> ToolsStartTimer;
    std::unique_ptr<elements::THIPosWindow> PosTool;
    std::unique_ptr<elements::THISizeWindow> SizeTool;
    std::unique_ptr<elements::THIGetData> WindowReader;
    std::unique_ptr<elements::THIMoveWindow> DragTool;
    std::unique_ptr<elements::THIWinTools> TopTool;
};

} // namespace app
