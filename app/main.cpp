// qvtarvel: the window that turns a picture into an icon of a chosen size.

#include "app/program.h"

#include <QApplication>

#include <optional>
#include <string>

int main(int argc, char** argv)
{
    // Taken before Qt removes the arguments it knows from the list.
    const std::optional<std::string> first = argc > 1 ? std::optional<std::string>(argv[1]) : std::nullopt;
    // The dock and the task switcher match the window to its menu entry by this name.
    QGuiApplication::setDesktopFileName(QStringLiteral(QV_DESKTOP_ID));
    QApplication application(argc, argv);
    return app::RunProgram(first ? &*first : nullptr);
}
