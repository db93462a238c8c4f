#pragma once
// THIODialog and THIBrowse: the open-file and folder dialogs, modal, owned by
// the window the scheme gives them.

#include "elements/win.h"

#include <QPointer>

#include <string>

class QFileDialog;

namespace elements {

// Points: input doAsk; outputs onChosen, onCancelled.
class THIODialog final : public TElement {
public:
    explicit THIODialog(const THIWin* owner = nullptr) : owner_(owner) {}
    ~THIODialog() override;

    // Shows the dialog: a file that exists must be chosen. OK sends the full
    // path on onChosen, cancel sends none on onCancelled. The next doAsk opens
    // with the name chosen last in the name field, or an empty one after a cancel.
    void DoAsk(TData& value);

    const char* ClassName() const override { return "THIODialog"; }
    std::vector<TPoint> Points() override;

    // Description and pattern pairs, every part separated by "|"; patterns separated by ";".
    std::string Filter;
    std::string Title;
    std::string StartFolder;

    TEventLink onChosen;
    TEventLink onCancelled;

private:
    // The window that owns the dialog, whose control exists by the time it is asked.
    const THIWin* owner_;
    QPointer<QFileDialog> dialog_;
    std::string lastChosen_;
};

// Points: input doAsk; output onChosen.
class THIBrowse final : public TElement {
public:
    explicit THIBrowse(const THIWin* owner = nullptr) : owner_(owner) {}

    // Shows the folder dialog; a confirmed folder with a path is sent on
    // onChosen. Cancel, or an empty path, sends nothing.
    void DoAsk(TData& value);

    const char* ClassName() const override { return "THIBrowse"; }
    std::vector<TPoint> Points() override;

    std::string Title;

    TEventLink onChosen;

private:
    // The window that owns the dialog, whose control exists by the time it is asked.
    const THIWin* owner_;
};

// The filter "desc|*.a;*.b|desc2|*.c" in Qt's form: "desc (*.a *.b);;desc2 (*.c)".
std::string QtNameFilter(const std::string& filter);

} // namespace elements
