#include "app/program.h"

#include "app/command_line_picture.h"
#include "app/main_scheme.h"
#include "app/start_folder.h"
#include "platform/qt/window_title.h"

#include <QApplication>
#include <QMessageBox>
#include <QWidget>

namespace app {

void ShowEmptyMessageBox()
{
    QMessageBox box(QMessageBox::NoIcon, QString(), QString(), QMessageBox::Ok);
    // Qt would put the program's name in an empty title bar.
    platform::ShowNoTitle(box);
    box.exec();
}

void FinishStart(TClassMainForm_8B46168& scheme, const std::string* firstArgument)
{
    elements::TData folder;
    scheme.FolderEdit->OfferText(folder);
    const std::string programFolder = elements::ValueToText(folder);
    const std::string startFolder = StartFolder(programFolder, HomeFolder());
    if (startFolder != programFolder) {
        elements::TData text = elements::TData::Text(startFolder);
        scheme.FolderEdit->DoSetText(text);
    }
    if (firstArgument != nullptr) {
        if (const std::optional<std::string> picture = CommandLinePicture(*firstArgument)) {
            scheme.FileDrop->Dropped({*picture});
        }
    }
}

int RunProgram(const std::string* firstArgument)
{
    if (firstArgument != nullptr && *firstArgument == "/ih") {
        ShowEmptyMessageBox();
        return 0;
    }
    TClassMainForm_8B46168 scheme;
    scheme.StartScheme();
    FinishStart(scheme, firstArgument);
    // Shown off screen; the window tools' first tick centres it.
    scheme.MainWindow->Control()->show();
    // Closing the main window ends dispatch (the window does) and, being the last window, the loop.
    QApplication::exec();
    return 0;
}

} // namespace app
