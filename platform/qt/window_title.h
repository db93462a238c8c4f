#pragma once
// A top-level window whose title bar shows no text.

class QWidget;

namespace platform {

// The invisible title that stands for an empty one where an empty title
// cannot be given: a zero-width space.
inline constexpr char16_t kNoTitle = u'\u200B';

// Makes `window`'s title bar show no text. Qt never hands an empty title to the
// window system (it puts the application's name there instead), so:
// - on X11 the window is made now and its _NET_WM_NAME and WM_NAME are set to
//   the empty string, which Qt leaves alone until the title is changed again;
//   the window's title in Qt stays empty;
// - elsewhere the title becomes kNoTitle, a character that draws nothing.
void ShowNoTitle(QWidget& window);

} // namespace platform
