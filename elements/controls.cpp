#include "elements/controls.h"

#include "elements/link.h"
#include "elements/qt_text.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>

namespace elements {
namespace {

// The edit field of the size list: text typed into it changes nothing. Qt's
// editable combo box picks the item whose text was typed when the field sends
// returnPressed or editingFinished (Return or Enter, or the focus leaving it),
// so Return and Enter stop here and leaving sends nothing.
class TListEdit final : public QLineEdit {
public:
    using QLineEdit::QLineEdit;

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            event->ignore();
            return;
        }
        QLineEdit::keyPressEvent(event);
    }

    void focusOutEvent(QFocusEvent* event) override
    {
        const QSignalBlocker quiet(this);
        QLineEdit::focusOutEvent(event);
    }
};

// Push buttons and check boxes move the focus to their neighbours on the arrow
// keys; in this window the arrow keys do not move the focus, so they stop here.
class TNoArrowFocus final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress) {
            switch (static_cast<QKeyEvent*>(event)->key()) {
            case Qt::Key_Left:
            case Qt::Key_Right:
            case Qt::Key_Up:
            case Qt::Key_Down:
                return true;
            default:
                break;
            }
        }
        return QObject::eventFilter(watched, event);
    }
};

void SetRoleColor(QWidget& control, QPalette::ColorRole role, platform::COLORREF color)
{
    QPalette palette = control.palette();
    palette.setColor(role, QColorOf(color));
    control.setPalette(palette);
}

} // namespace

std::vector<std::string> SplitLines(std::string_view text)
{
    std::vector<std::string> lines;
    while (!text.empty()) {
        const std::size_t end = text.find("\r\n");
        lines.emplace_back(text.substr(0, end));
        if (end == std::string_view::npos)
            break;
        text.remove_prefix(end + 2);
    }
    return lines;
}

// ---- THIButton ----

QWidget* THIButton::CreateControl(QWidget* parent)
{
    auto* button = new QPushButton(ToQString(Caption), parent);
    button->setAutoDefault(false);
    button->installEventFilter(new TNoArrowFocus(button));
    QObject::connect(button, &QPushButton::clicked, [this] {
        TData value = ClickValue;
        SendToLink(onClick, value);
    });
    return button;
}

void THIButton::ApplyColor(QWidget& control, platform::COLORREF color)
{
    SetRoleColor(control, QPalette::Button, color);
}

std::vector<TPoint> THIButton::Points()
{
    auto points = THIWin::Points();
    points.push_back(OutputPoint("onClick", onClick));
    return points;
}

// ---- THICheckBox ----

QWidget* THICheckBox::CreateControl(QWidget* parent)
{
    auto* box = new QCheckBox(ToQString(Caption), parent);
    box->setChecked(Checked);
    box->installEventFilter(new TNoArrowFocus(box));
    // clicked comes after the box has changed, and only from the user.
    QObject::connect(box, &QCheckBox::clicked, [this](bool checked) { SendInt(onToggle, checked ? 1 : 0); });
    return box;
}

void THICheckBox::OfferChecked(TData& value)
{
    const auto* box = static_cast<const QCheckBox*>(Control());
    value = TData::Int(box != nullptr ? (box->isChecked() ? 1 : 0) : (Checked ? 1 : 0));
}

std::vector<TPoint> THICheckBox::Points()
{
    auto points = THIWin::Points();
    points.push_back(OutputPoint("onToggle", onToggle));
    points.push_back(ValuePoint("Checked", Route<&THICheckBox::OfferChecked>));
    return points;
}

// ---- THIEdit ----

QWidget* THIEdit::CreateControl(QWidget* parent)
{
    auto* edit = new QLineEdit(ToQString(Text), parent);
    edit->setFrame(Ctl3D);
    return edit;
}

void THIEdit::DoSetText(TData& value)
{
    const std::string text = ReadText(value, Source);
    if (auto* edit = static_cast<QLineEdit*>(Control()))
        edit->setText(ToQString(text));
    else
        Text = text;
}

void THIEdit::OfferText(TData& value)
{
    const auto* edit = static_cast<const QLineEdit*>(Control());
    value = TData::Text(edit != nullptr ? FromQString(edit->text()) : Text);
}

std::vector<TPoint> THIEdit::Points()
{
    auto points = THIWin::Points();
    points.push_back(InputPoint("doSetText", Route<&THIEdit::DoSetText>));
    points.push_back(DataLinkPoint("Source", Source));
    points.push_back(ValuePoint("Text", Route<&THIEdit::OfferText>));
    return points;
}

// ---- THIComboBox ----

QWidget* THIComboBox::CreateControl(QWidget* parent)
{
    auto* list = new QComboBox(parent);
    list->setLineEdit(new TListEdit(list));
    list->setInsertPolicy(QComboBox::NoInsert);
    list->setCompleter(nullptr);
    list->setFrame(Ctl3D);
    for (const std::string& item : SplitLines(Items))
        list->addItem(ToQString(item));
    list->setCurrentIndex(-1);
    list->clearEditText();
    // activated comes only from the user picking an item (from the open list, with
    // Up or Down or the mouse wheel on the closed box), after the selection changed.
    QObject::connect(list, &QComboBox::activated, [this, list](int index) {
        if (ReportText)
            SendText(onSelect, FromQString(list->itemText(index)));
        else
            SendInt(onSelect, index);
    });
    return list;
}

void THIComboBox::ApplyColor(QWidget& control, platform::COLORREF color)
{
    SetRoleColor(control, QPalette::Base, color);
}

void THIComboBox::OfferSelectedText(TData& value)
{
    const auto* list = static_cast<const QComboBox*>(Control());
    const int index = list != nullptr ? list->currentIndex() : -1;
    value = TData::Text(index >= 0 ? FromQString(list->itemText(index)) : std::string());
}

std::vector<TPoint> THIComboBox::Points()
{
    auto points = THIWin::Points();
    points.push_back(OutputPoint("onSelect", onSelect));
    points.push_back(ValuePoint("SelectedText", Route<&THIComboBox::OfferSelectedText>));
    return points;
}

// ---- THILabel, THIGroupBox ----

QWidget* THILabel::CreateControl(QWidget* parent)
{
    auto* label = new QLabel(ToQString(Caption), parent);
    label->setWordWrap(true);
    const Qt::Alignment horizontal = Alignment == TAlignment::Centre  ? Qt::AlignHCenter
                                     : Alignment == TAlignment::Right ? Qt::AlignRight
                                                                      : Qt::AlignLeft;
    label->setAlignment(horizontal | Qt::AlignTop);
    return label;
}

QWidget* THIGroupBox::CreateControl(QWidget* parent)
{
    return new QGroupBox(ToQString(Caption), parent);
}

} // namespace elements
