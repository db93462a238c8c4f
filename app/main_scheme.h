#pragma once
// The conversion scheme: every element of the main window, their properties
// and the links between them. Once built and started, the window's whole
// behaviour is the chain of element calls these links define.

#include "elements/application.h"
#include "elements/bitmap_store.h"
#include "elements/busy_cursor.h"
#include "elements/controls.h"
#include "elements/data_elements.h"
#include "elements/dialogs.h"
#include "elements/dir.h"
#include "elements/drop_file.h"
#include "elements/file_part.h"
#include "elements/format_str.h"
#include "elements/hub.h"
#include "elements/icon.h"
#include "elements/image.h"
#include "elements/main_form.h"
#include "elements/multi_element.h"
#include "elements/picture_stream.h"
#include "elements/screen_short.h"
#include "elements/timer.h"

#include <memory>
#include <vector>

namespace app {

// Needs the Qt application object. Building it delivers nothing along links;
// StartScheme starts it.
class TClassMainForm_8B46168 {
public:
    TClassMainForm_8B46168();
    TClassMainForm_8B46168(const TClassMainForm_8B46168&) = delete;
    TClassMainForm_8B46168& operator=(const TClassMainForm_8B46168&) = delete;
    // Destroys the elements in the order they were made, MainWindow last.
    ~TClassMainForm_8B46168();

    // Dispatch on, then the start hooks: MainWindow's (the start flow), then FileDrop's.
    void StartScheme();

    // The instances, in the order they are made. The scheme owns them.
    elements::THIMainForm* MainWindow;
    elements::THIMultiElement* OptionsFrame;
    elements::THIMultiElement* PictureFrame;
    elements::THIDoData* OnTopSender;
    elements::THIBrowse* FolderDialog;
    elements::THIPictureStream* PictureLoader;
    elements::THIODialog* OpenDialog;
    elements::THIImage* PreviewImage;
    elements::THIEdit* NameEdit;
    elements::THIDropFile* FileDrop;
    elements::THIEdit* FolderEdit;
    elements::THIHub* OpenHub;
    elements::THIFilePart* NameSplitter;
    elements::THIFormatStr* PathFormat;
    elements::THIDoData* CaptureSender;
    elements::THIDir* FolderMaker;
    elements::THIDoData* FolderSender;
    elements::THIHub* SaveHub;
    elements::THIIcon* IconMaker;
    elements::THIGetData* SizeReader;
    elements::THIComboBox* SizeList;
    elements::THIApplication* AppInfo;
    elements::THIDoData* ExePathSender;
    elements::THIHub* StartHub;
    elements::THIHub* FolderHub;
    elements::THIFilePart* ExeSplitter;
    elements::THIHub* SizeHub;
    elements::THIDoData* SizeSender;
    elements::THIHub* ToolsHub;
    elements::THIHub* LoadedHub;
    elements::THIScreenShort* Capturer;
    elements::THITimer* StartTimer;
    elements::THIMultiElement* AboutFrame;
    elements::THIButton* HiddenButton;
    elements::THIButton* OpenButton;
    elements::THIButton* BrowseButton;
    elements::THIButton* SaveButton;
    elements::THIMemory* SizeMemory;
    elements::THIFormatStr* HintFormat;
    elements::THIMultiElement* WindowTools;
    elements::THICheckBox* OnTopBox;
    elements::THIHub* OnTopHub;
    elements::THIBitmap* CaptureStore;
    elements::THIHub* CaptureHub;
    elements::THIHub* SelectHub;
    elements::THITimer* CaptureTimer;
    elements::THILabel* DescriptionLabel;

private:
    template <class Element, class... Args>
    Element* Make(Args&&... args);

    void SetProperties();
    void ConnectLinks();
    void InitControls();

    // Shown while PictureLoader reads; outlives the elements.
    elements::TBusyCursor loadingCursor_;
    // Every element but MainWindow, in the order they were made.
    std::vector<std::unique_ptr<elements::TElement>> elements_;
    std::unique_ptr<elements::THIMainForm> mainWindow_;
};

} // namespace app
