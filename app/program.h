#pragma once
// The program from start to end, on a Qt application object that the caller made.

#include <string>

namespace app {

// The first command-line argument exactly "/ih": an empty message box, and
// the end. Anything else (or none): the conversion scheme is built and
// started, the event loop runs until the main window is closed, and the
// scheme is destroyed. Always 0.
int RunProgram(const std::string* firstArgument);

// A message box with empty text and title, only an OK button and no owner.
void ShowEmptyMessageBox();

} // namespace app
