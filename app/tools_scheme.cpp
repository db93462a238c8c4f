/*
 * Builds the window tools' sub-scheme inside its container. The edge has two inputs: input 0 goes
 * to dragging and input 1 to stay-on-top. Every tool finds the window to act on by pulling
 * WindowReader, which reads the edge's data. A zero-interval timer ticks once at start to centre
 * the window: CentreTool pulls the width and height from SizeTool and pushes the top and left to
 * PosTool.
 */
#include "app/tools_scheme.h"

namespace app {

using elements::Connect;

TClassMultiElement_8B54000::TClassMultiElement_8B54000(elements::THIMultiElement& container)
    : ToolsEdge(std::make_unique<elements::THIEditMulti>(container, 2)),
      CentreTool(std::make_unique<elements::THIFormToCenter>()),
      ToolsStartTimer(std::make_unique<elements::THITimer>()),
      PosTool(std::make_unique<elements::THIPosWindow>()),
      SizeTool(std::make_unique<elements::THISizeWindow>()),
      WindowReader(std::make_unique<elements::THIGetData>()),
      DragTool(std::make_unique<elements::THIMoveWindow>()),
      TopTool(std::make_unique<elements::THIWinTools>())
{
    CentreTool->DefaultWidth = 500;
    CentreTool->DefaultHeight = 400;
    ToolsStartTimer->SetInterval(0);
    ToolsStartTimer->SetTickLimit(1);
    ToolsStartTimer->SetStartEnabled(true);

    // The links are made in the constructor, so the sub-scheme is wired as soon as its container
    // builds it.
    Connect(*ToolsEdge, "onIn0", *DragTool, "doDrag");
    Connect(*ToolsEdge, "onIn1", *TopTool, "doStayOnTop");
    Connect(*WindowReader, "Source", *ToolsEdge, "Data", 0);
    Connect(*SizeTool, "Window", *WindowReader, "Value");
    Connect(*PosTool, "Window", *WindowReader, "Value");
    Connect(*DragTool, "Window", *WindowReader, "Value");
    Connect(*TopTool, "Window", *WindowReader, "Value");
    Connect(*ToolsStartTimer, "onTick", *CentreTool, "doCentre");
    Connect(*CentreTool, "Width", *SizeTool, "Width");
    Connect(*CentreTool, "Height", *SizeTool, "Height");
    Connect(*CentreTool, "onTop", *PosTool, "doSetTop");
    Connect(*CentreTool, "onLeft", *PosTool, "doSetLeft");
}

// The elements go in the order they were made.
TClassMultiElement_8B54000::~TClassMultiElement_8B54000()
{
    ToolsEdge.reset();
    CentreTool.reset();
    ToolsStartTimer.reset();
    PosTool.reset();
    SizeTool.reset();
    WindowReader.reset();
    DragTool.reset();
    TopTool.reset();
}

} // namespace app
