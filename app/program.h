#pragma once
// The program from start to end, on a Qt application object that the caller made.

#include <string>

namespace app {

class TClassMainForm_8B46168;

// The first command-line argument exactly "/ih": an empty message box, and
// the end. Anything else (or none): the conversion scheme is built and
// started, FinishStart runs, the event loop runs until the main window is
// closed, and the scheme is destroyed. Always 0.
int RunProgram(const std::string* firstArgument);

// What the program adds to the scheme's start for a desktop: the folder field
// moves to the home folder when the user cannot write into the one it holds
// (start_folder.h), and a first argument that names a picture is dropped on
// the window (command_line_picture.h). Runs after StartScheme.
void FinishStart(TClassMainForm_8B46168& scheme, const std::string* firstArgument);

// A message box with empty text and title, only an OK button and no owner.
void ShowEmptyMessageBox();

} // namespace app
