/*
 * Builds the main window's scheme: every element is made first, then SetProperties, ConnectLinks
 * and InitControls run in turn. The links form chains. Opening or dropping a picture loads it into
 * the preview and fills the name field. Choosing a size resizes the preview. Each load or resize
 * schedules a screenshot of the preview. Saving turns the last screenshot into an icon file, and
 * start and the check box drive the window tools.
 */
#include "app/main_scheme.h"

#include "app/frame_schemes.h"
#include "app/tools_scheme.h"
#include "elements/link.h"
#include "picture/white_key.h"
#include "platform/resources.h"

#include <QFont>
#include <QWidget>

#include <string_view>

namespace app {
namespace {

using elements::Connect;

constexpr platform::COLORREF kButtonFace = 0xFF00000F;
constexpr platform::COLORREF kWindowBackground = 0xFF000005;

void Place(elements::THIWin& control, int left, int top, int width, int height)
{
    control.Left = left;
    control.Top = top;
    control.Width = width;
    control.Height = height;
}

// Given to SetCreator, so each container builds its own sub-scheme type and passes itself to the
// constructor.
template <class Scheme>
std::unique_ptr<elements::TSubScheme> Build(elements::THIMultiElement& container)
{
    return std::make_unique<Scheme>(container);
}

// Copies the named resource's bytes as they are into a string; SizeList gets its item text this
// way.
std::string ResourceText(std::string_view name)
{
    const auto bytes = platform::FindResource(name);
    return std::string(bytes.begin(), bytes.end());
}

// The controls ask for "MS Sans Serif" 8 pt. Fontconfig would give DejaVu Sans,
// whose wider letters wrap the description into four lines of its 45-pixel
// label; Liberation Sans (Debian fonts-liberation2) has the Cyrillic letters
// and widths with which every caption fits as on the original system, the
// description in three lines. For this program only, not for the whole system.
void SubstituteFonts()
{
    const QString asked = QStringLiteral("MS Sans Serif");
    // Checked first so that building a second scheme in the same process does not add the
    // substitute again.
    if (!QFont::substitutes(asked).contains(QStringLiteral("Liberation Sans")))
        QFont::insertSubstitution(asked, QStringLiteral("Liberation Sans"));
}

} // namespace

// The scheme owns the element in elements_ and the caller keeps a raw pointer, which stays valid
// because moving the unique_ptr into the vector does not move the element.
template <class Element, class... Args>
Element* TClassMainForm_8B46168::Make(Args&&... args)
{
    auto element = std::make_unique<Element>(std::forward<Args>(args)...);
    Element* made = element.get();
    elements_.push_back(std::move(element));
    return made;
}

TClassMainForm_8B46168::TClassMainForm_8B46168()
{
    SubstituteFonts();
    mainWindow_ = std::make_unique<elements::THIMainForm>();
    // Owned by mainWindow_ rather than elements_, so it can be destroyed after every other
    // element.
    MainWindow = mainWindow_.get();
    OptionsFrame = Make<elements::THIMultiElement>(0);
    OptionsFrame->SetCreator(&Build<TClassChildGroupBox_8B467EC>);
    PictureFrame = Make<elements::THIMultiElement>(0);
    PictureFrame->SetCreator(&Build<TClassChildGroupBox_8B47F50>);
    OnTopSender = Make<elements::THIDoData>();
    FolderDialog = Make<elements::THIBrowse>(MainWindow);
    PictureLoader = Make<elements::THIPictureStream>();
    OpenDialog = Make<elements::THIODialog>(MainWindow);
    PreviewImage = Make<elements::THIImage>();
    NameEdit = Make<elements::THIEdit>();
    FileDrop = Make<elements::THIDropFile>(*MainWindow);
    FolderEdit = Make<elements::THIEdit>();
    OpenHub = Make<elements::THIHub>(2);
    NameSplitter = Make<elements::THIFilePart>();
    PathFormat = Make<elements::THIFormatStr>(2);
    CaptureSender = Make<elements::THIDoData>();
    FolderMaker = Make<elements::THIDir>();
    FolderSender = Make<elements::THIDoData>();
    SaveHub = Make<elements::THIHub>(3);
    IconMaker = Make<elements::THIIcon>();
    SizeReader = Make<elements::THIGetData>();
    SizeList = Make<elements::THIComboBox>();
    AppInfo = Make<elements::THIApplication>();
    ExePathSender = Make<elements::THIDoData>();
    StartHub = Make<elements::THIHub>(1);
    FolderHub = Make<elements::THIHub>(1);
    ExeSplitter = Make<elements::THIFilePart>();
    SizeHub = Make<elements::THIHub>(4);
    SizeSender = Make<elements::THIDoData>();
    ToolsHub = Make<elements::THIHub>(1);
    LoadedHub = Make<elements::THIHub>(2);
    Capturer = Make<elements::THIScreenShort>();
    StartTimer = Make<elements::THITimer>();
    AboutFrame = Make<elements::THIMultiElement>(0);
    AboutFrame->SetCreator(&Build<TClassChildGroupBox_8B55F3C>);
    HiddenButton = Make<elements::THIButton>();
    OpenButton = Make<elements::THIButton>();
    BrowseButton = Make<elements::THIButton>();
    SaveButton = Make<elements::THIButton>();
    SizeMemory = Make<elements::THIMemory>();
    HintFormat = Make<elements::THIFormatStr>(2);
    WindowTools = Make<elements::THIMultiElement>(1);
    WindowTools->SetCreator(&Build<TClassMultiElement_8B54000>);
    OnTopBox = Make<elements::THICheckBox>();
    OnTopHub = Make<elements::THIHub>(1);
    CaptureStore = Make<elements::THIBitmap>();
    CaptureHub = Make<elements::THIHub>(1);
    SelectHub = Make<elements::THIHub>(1);
    CaptureTimer = Make<elements::THITimer>();
    DescriptionLabel = Make<elements::THILabel>();

    // Each step needs every element to exist. InitControls comes last because each control is
    // initialised with MainWindow's widget as parent.
    SetProperties();
    ConnectLinks();
    InitControls();
}

TClassMainForm_8B46168::~TClassMainForm_8B46168()
{
    // Released one by one so the order is creation order, with mainWindow_ after all of them.
    for (auto& element : elements_)
        element.reset();
    mainWindow_.reset();
}

void TClassMainForm_8B46168::StartScheme()
{
    elements::TSchemeState::Instance().Start();
}

void TClassMainForm_8B46168::SetProperties()
{
    // Starts far off screen; the window tools' start timer centres it.
    Place(*MainWindow, -2000, -2000, 440, 185);
    MainWindow->Caption = " QV tarvel 0.0.1";
    MainWindow->BorderStyle = 3;
    MainWindow->Color = kButtonFace;

    FolderDialog->Title = "выберите папку для сохранения иконки";

    OpenDialog->Filter = "Все форматы |*.jpeg;*.jpg;*.jpe;*.ico;*.bmp;*.pcx";
    OpenDialog->Title = "открыть файл с изображением";

    Place(*PreviewImage, 295, 20, 128, 128);
    // The preview's background is the colour IconMaker makes transparent, so any part of the
    // preview the picture leaves uncovered comes out transparent in the icon.
    PreviewImage->Color = picture::kWhiteKey;
    PreviewImage->Hint = " иконка 128 х 128";
    PreviewImage->NoAutoSize = true;

    Place(*NameEdit, 200, 50, 75, 20);
    NameEdit->Text = "имя файла";
    NameEdit->Hint = "имя файла иконки";
    NameEdit->Color = kWindowBackground;
    NameEdit->Ctl3D = true;

    Place(*FolderEdit, 15, 50, 150, 20);
    FolderEdit->Hint = "адрес папки для сохранения иконки";
    FolderEdit->Color = kWindowBackground;
    FolderEdit->Ctl3D = true;

    // Both splitters give the bare name and the extension without its dot; NameSplitter's name
    // becomes the icon's file name in NameEdit.
    NameSplitter->NameWithExtension = false;
    NameSplitter->ExtensionWithoutDot = true;
    ExeSplitter->NameWithExtension = false;
    ExeSplitter->ExtensionWithoutDot = true;

    // %1 takes the folder text carried into doFormat, and %2 is pulled from NameEdit, so folder
    // /home/u and name photo give /home/u/photo.ico.
    PathFormat->Pattern = "%1/%2.ico";
    PathFormat->SkipInserted = true;
    HintFormat->Pattern = " иконка %1 х %2";
    HintFormat->SkipInserted = true;

    IconMaker->TransparentColor = picture::kWhiteKey;

    Place(*SizeList, 145, 25, 50, 21);
    SizeList->Items = ResourceText("Str1");
    SizeList->ReportText = false;
    SizeList->Hint = "размер иконки";
    SizeList->Color = kWindowBackground;
    SizeList->Ctl3D = true;

    AppInfo->SetTitle(" QV tarmed 0.0.1");

    // A zero interval with one tick fires once as soon as the scheme runs, which sends OnTopBox's
    // state to the window tools at start.
    StartTimer->SetInterval(0);
    StartTimer->SetTickLimit(1);
    StartTimer->SetStartEnabled(true);

    Place(*HiddenButton, -100, -100, 20, 20);
    Place(*OpenButton, 15, 25, 60, 21);
    OpenButton->Caption = "открыть";
    OpenButton->Hint = "открыть файл с изображением";
    Place(*BrowseButton, 170, 50, 25, 20);
    BrowseButton->Caption = "...";
    BrowseButton->Hint = "выбрать папку для сохранения файла иконки";
    Place(*SaveButton, 80, 25, 60, 21);
    SaveButton->Caption = "сохранить";
    SaveButton->Hint = "сохранить иконку в файл";

    Place(*OnTopBox, 200, 25, 75, 21);
    OnTopBox->Caption = "поверх";
    OnTopBox->Hint = "поверх остальных окон";
    // Checked by default, so StartTimer's tick makes the window stay on top from the start.
    OnTopBox->Checked = true;

    // Started only through CaptureHub; the single delayed tick gives the preview time to show a
    // new picture or size before its window is grabbed.
    CaptureTimer->SetInterval(100);
    CaptureTimer->SetTickLimit(1);
    CaptureTimer->SetStartEnabled(false);

    Place(*DescriptionLabel, 15, 105, 260, 45);
    DescriptionLabel->Caption = "Программа предназначена для быстрого перевода изображения из графических "
                                "форматов Bitmap, Jpeg в формат Icon  - указанного размера.";
    DescriptionLabel->Alignment = elements::THILabel::TAlignment::Centre;

    // The wait cursor while a picture is read.
    PictureLoader->Busy = &loadingCursor_;
}

void TClassMainForm_8B46168::ConnectLinks()
{
    Connect(*OpenButton, "onClick", *OpenDialog, "doAsk");                 // 1
    // A chosen file and a dropped file take the same path through OpenHub: first the picture is
    // loaded, then its name is split off into NameEdit.
    Connect(*OpenDialog, "onChosen", *OpenHub, "doIn");                    // 2
    Connect(*FileDrop, "onFileDropped", *OpenHub, "doIn");                 // 3
    Connect(*OpenHub, "onOut1", *PictureLoader, "doLoad");                 // 4
    Connect(*OpenHub, "onOut2", *NameSplitter, "doSplit");                 // 5
    Connect(*NameSplitter, "onName", *NameEdit, "doSetText");              // 6
    // Once loaded, the preview shows the picture and a new capture is scheduled.
    Connect(*PictureLoader, "onLoad", *LoadedHub, "doIn");                 // 7
    Connect(*LoadedHub, "onOut1", *PreviewImage, "doLoad");                // 8
    Connect(*LoadedHub, "onOut2", *CaptureHub, "doIn");                    // 9
    // Choosing a size: SizeSender pulls SizeReader's value, which pulls the list's selected text.
    // SizeHub then sets the preview's width and height, stores the size and schedules a capture,
    // so 48 makes the preview 48 by 48.
    Connect(*SizeList, "onSelect", *SelectHub, "doIn");                    // 10
    Connect(*SelectHub, "onOut1", *SizeSender, "doSend");                  // 11
    Connect(*SizeSender, "Source", *SizeReader, "Value");                  // 12
    Connect(*SizeReader, "Source", *SizeList, "SelectedText");             // 13
    Connect(*SizeSender, "onSent", *SizeHub, "doIn");                      // 14
    Connect(*SizeHub, "onOut1", *PreviewImage, "doSetWidth");              // 15
    Connect(*SizeHub, "onOut2", *PreviewImage, "doSetHeight");             // 16
    Connect(*SizeHub, "onOut3", *SizeMemory, "doStore");                   // 17
    Connect(*SizeHub, "onOut4", *CaptureHub, "doIn");                      // 18
    // Storing the size also sets the preview's hint through HintFormat, which pulls Arg1 back from
    // SizeMemory.
    Connect(*SizeMemory, "onStored", *HintFormat, "doFormat");             // 19
    Connect(*HintFormat, "Arg1", *SizeMemory, "Value");                    // 20
    Connect(*HintFormat, "onFormatted", *PreviewImage, "doSetHint");       // 21
    // The timer's tick makes Capturer grab the preview's window, and CaptureStore keeps that
    // bitmap, so the icon is made from the preview as drawn, at the chosen size.
    Connect(*CaptureHub, "onOut1", *CaptureTimer, "doStart");              // 22
    Connect(*CaptureTimer, "onTick", *Capturer, "doCapture");              // 23
    Connect(*Capturer, "WindowHandle", *PreviewImage, "WindowHandle");     // 24
    Connect(*Capturer, "onCapture", *CaptureStore, "doLoad");              // 25
    // FolderHub writes the folder field from two sources: a folder chosen in the dialog, and, at
    // start, the folder part of the program's own path.
    Connect(*BrowseButton, "onClick", *FolderDialog, "doAsk");             // 26
    Connect(*FolderDialog, "onChosen", *FolderHub, "doIn");                // 27
    Connect(*FolderHub, "onOut1", *FolderEdit, "doSetText");               // 28
    // When the scheme starts, ExePathSender pulls the executable's path from AppInfo and
    // ExeSplitter passes its folder on.
    Connect(*MainWindow, "onSchemeStart", *StartHub, "doIn");              // 29
    Connect(*StartHub, "onOut1", *ExePathSender, "doSend");                // 30
    Connect(*ExePathSender, "Source", *AppInfo, "ExePath");                // 31
    Connect(*ExePathSender, "onSent", *ExeSplitter, "doSplit");            // 32
    Connect(*ExeSplitter, "onFolder", *FolderHub, "doIn");                 // 33
    // Saving: FolderSender pulls the folder text, then SaveHub creates the folder, turns the
    // stored capture into an icon and formats the path under which IconMaker saves it.
    Connect(*SaveButton, "onClick", *FolderSender, "doSend");              // 34
    Connect(*FolderSender, "Source", *FolderEdit, "Text");                 // 35
    Connect(*FolderSender, "onSent", *SaveHub, "doIn");                    // 36
    Connect(*SaveHub, "onOut1", *FolderMaker, "doCreateFolder");           // 37
    Connect(*SaveHub, "onOut2", *CaptureSender, "doSend");                 // 38
    Connect(*CaptureSender, "Source", *CaptureStore, "Bitmap");            // 39
    Connect(*CaptureSender, "onSent", *IconMaker, "doBitmapToIcon");       // 40
    Connect(*SaveHub, "onOut3", *PathFormat, "doFormat");                  // 41
    Connect(*PathFormat, "Arg2", *NameEdit, "Text");                       // 42
    Connect(*PathFormat, "onFormatted", *IconMaker, "doSave");             // 43
    // The check box's toggle and StartTimer's tick both send its Checked state to input 1 of
    // WindowTools.
    Connect(*OnTopBox, "onToggle", *OnTopHub, "doIn");                     // 44
    Connect(*StartTimer, "onTick", *OnTopHub, "doIn");                     // 45
    Connect(*OnTopHub, "onOut1", *OnTopSender, "doSend");                  // 46
    Connect(*OnTopSender, "Source", *OnTopBox, "Checked");                 // 47
    Connect(*OnTopSender, "onSent", *ToolsHub, "doIn");                    // 48
    Connect(*ToolsHub, "onOut1", *WindowTools, "doIn", 1);                 // 49
    Connect(*WindowTools, "Data1", *MainWindow, "WindowHandle");           // 50
    // A click on the preview goes to input 0, which drags the window.
    Connect(*PreviewImage, "onClick", *WindowTools, "doIn", 0);            // 51
}

void TClassMainForm_8B46168::InitControls()
{
    // The main window's widget is made first, with no parent, so the controls below can be made on
    // it.
    MainWindow->Init(nullptr);
    QWidget* window = MainWindow->Control();
    // The order in which the controls come into being, which is also the tab order.
    elements::THIWin* const controls[] = {
        PreviewImage,   HiddenButton, OpenButton, BrowseButton,         SaveButton,           OnTopBox,
        DescriptionLabel, FrameOf(*AboutFrame), SizeList, FolderEdit, NameEdit, FrameOf(*PictureFrame),
        FrameOf(*OptionsFrame),
    };
    // Holds the last control that takes Tab. A control without TabStop is made but left out, so
    // for A, B and C with only B lacking it, Tab goes from A to C.
    QWidget* previous = nullptr;
    for (elements::THIWin* control : controls) {
        control->Init(window);
        if (control->TabStop) {
            if (previous != nullptr)
                QWidget::setTabOrder(previous, control->Control());
            previous = control->Control();
        }
    }
    // The frames lie beneath the controls they surround.
    for (const elements::THIMultiElement* frame : {AboutFrame, PictureFrame, OptionsFrame})
        FrameOf(*frame)->Control()->lower();
    // Until another control has had it, the focus rests on the button no one sees.
    HiddenButton->Control()->setFocus();
}

} // namespace app
