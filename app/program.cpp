#include "app/program.h"

#include "app/main_scheme.h"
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

int RunProgram(const std::string* firstArgument)
{
    if (firstArgument != nullptr && *firstArgument == "/ih") {
        ShowEmptyMessageBox();
        return 0;
    }
    TClassMainForm_8B46168 scheme;
    scheme.StartScheme();
    // Shown off screen; the window tools' first tick centres it.
    scheme.MainWindow->Control()->show();
    // Closing the main window ends dispatch (the window does) and, being the last window, the loop.
    QApplication::exec();
    return 0;
}

} // namespace app
