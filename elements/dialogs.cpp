/*
 * Shows the open-file and folder dialogs modally over the owner window's control and sends the
 * chosen path as text. THIODialog keeps one QFileDialog across calls: it is made on the first
 * doAsk and deleted in the destructor, so each doAsk reapplies the title, filter, start folder and
 * preselected name before exec. THIBrowse builds a fresh dialog on the stack on every call.
 * QtNameFilter turns the pipe-separated filter into Qt's form.
 */
#include "elements/dialogs.h"

#include "elements/link.h"
#include "elements/qt_text.h"

#include <QFileDialog>

namespace elements {
namespace {

// Always returns at least one part: "a||b" gives "a", "", "b", and "" gives one empty part. On the
// last part end is npos, and substr then takes the rest of the text.
std::vector<std::string> Split(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find(separator, start);
        parts.push_back(text.substr(start, end - start));
        if (end == std::string::npos)
            return parts;
        start = end + 1;
    }
}

QWidget* Owner(const THIWin* owner)
{
    return owner != nullptr ? owner->Control() : nullptr;
}

} // namespace

std::string QtNameFilter(const std::string& filter)
{
    const std::vector<std::string> parts = Split(filter, '|');
    std::string result;
    // Parts are taken in pairs, and a trailing description with no patterns is dropped:
    // "Text|*.txt|All" yields only "Text (*.txt)".
    for (std::size_t i = 0; i + 1 < parts.size(); i += 2) {
        std::string description = parts[i];
        // Trailing spaces are trimmed so that "Text |*.txt" does not turn into "Text  (*.txt)".
        while (!description.empty() && description.back() == ' ')
            description.pop_back();
        std::string patterns;
        for (const std::string& pattern : Split(parts[i + 1], ';'))
            patterns += (patterns.empty() ? "" : " ") + pattern;
        result += (result.empty() ? "" : ";;") + description + " (" + patterns + ")";
    }
    return result;
}

THIODialog::~THIODialog()
{
    // QPointer becomes null if the dialog was already destroyed with its parent widget, and
    // deleting null does nothing.
    delete dialog_.data();
}

void THIODialog::DoAsk(TData& /*value*/)
{
    if (!dialog_) {
        // Parented to the owner's control when there is one; with no owner or control the dialog
        // is top-level.
        dialog_ = new QFileDialog(Owner(owner_));
        dialog_->setOption(QFileDialog::DontUseNativeDialog);
        dialog_->setFileMode(QFileDialog::ExistingFile);
        dialog_->setAcceptMode(QFileDialog::AcceptOpen);
        dialog_->setSizeGripEnabled(true);
    }
    dialog_->setWindowTitle(ToQString(Title));
    const std::string filter = QtNameFilter(Filter);
    // An empty result, with no complete description and pattern pair, leaves any filter set by an
    // earlier call in place.
    if (!filter.empty())
        dialog_->setNameFilter(ToQString(filter));
    if (!StartFolder.empty())
        dialog_->setDirectory(ToQString(StartFolder));
    if (lastChosen_.empty())
        dialog_->selectFile(QString());
    else
        dialog_->selectFile(ToQString(lastChosen_));

    // exec blocks until the user closes the dialog.
    const bool chosen = dialog_->exec() == QDialog::Accepted && !dialog_->selectedFiles().isEmpty();
    lastChosen_ = chosen ? FromQString(dialog_->selectedFiles().constFirst()) : std::string();
    if (chosen)
        SendText(onChosen, lastChosen_);
    else
        SendNone(onCancelled);
}

std::vector<TPoint> THIODialog::Points()
{
    return {
        InputPoint("doAsk", Route<&THIODialog::DoAsk>),
        OutputPoint("onChosen", onChosen),
        OutputPoint("onCancelled", onCancelled),
    };
}

void THIBrowse::DoAsk(TData& /*value*/)
{
    QFileDialog dialog(Owner(owner_), ToQString(Title));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    dialog.setFileMode(QFileDialog::Directory);
    // Cancel, or an accept with no selection, returns without sending anything.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const std::string folder = FromQString(dialog.selectedFiles().constFirst());
    if (!folder.empty())
        SendText(onChosen, folder);
}

std::vector<TPoint> THIBrowse::Points()
{
    return {
        InputPoint("doAsk", Route<&THIBrowse::DoAsk>),
        OutputPoint("onChosen", onChosen),
    };
}

} // namespace elements
