#pragma once
// The plain controls of a window: push button, check box, single-line edit,
// drop-down list with an edit field, static text and a captioned frame.

#include "elements/win.h"

namespace elements {

// Points: output onClick, and those of every windowed element.
class THIButton final : public THIWin {
public:
    THIButton() { TabStop = true; }

    const char* ClassName() const override { return "THIButton"; }
    std::vector<TPoint> Points() override;

    std::string Caption;
    // Sent, as a copy, on every click.
    TData ClickValue;
    TEventLink onClick;

protected:
    QWidget* CreateControl(QWidget* parent) override;
    void ApplyColor(QWidget& control, platform::COLORREF color) override;
};

// Points: output onToggle; offered value Checked.
class THICheckBox final : public THIWin {
public:
    THICheckBox() { TabStop = true; }

    // vkInteger 1 when checked, else 0.
    void OfferChecked(TData& value);

    const char* ClassName() const override { return "THICheckBox"; }
    std::vector<TPoint> Points() override;

    std::string Caption;
    // The initial state.
    bool Checked = false;
    // After each click, the new state: 1 checked, 0 unchecked.
    TEventLink onToggle;

protected:
    QWidget* CreateControl(QWidget* parent) override;
};

// Points: input doSetText; data link Source; offered value Text.
class THIEdit final : public THIWin {
public:
    THIEdit()
    {
        TabStop = true;
        Color = 0xFF000005;
    }

    // The text becomes ReadText through Source (empty default).
    void DoSetText(TData& value);
    // The field's current text.
    void OfferText(TData& value);

    const char* ClassName() const override { return "THIEdit"; }
    std::vector<TPoint> Points() override;

    // The initial text.
    std::string Text;
    TEventLink Source;

protected:
    QWidget* CreateControl(QWidget* parent) override;
};

// Points: output onSelect; offered value SelectedText.
class THIComboBox final : public THIWin {
public:
    THIComboBox()
    {
        TabStop = true;
        Color = 0xFF000005;
    }

    // The text of the selected item; empty when none is selected.
    void OfferSelectedText(TData& value);

    const char* ClassName() const override { return "THIComboBox"; }
    std::vector<TPoint> Points() override;

    // One item per line, lines separated by CR LF. They replace the contents at
    // Init, which leaves no item selected and the edit field empty.
    std::string Items;
    // onSelect carries the item's text instead of its 0-based index.
    bool ReportText = false;
    // After the user picked a list item. Typing in the edit field sends nothing.
    TEventLink onSelect;

protected:
    QWidget* CreateControl(QWidget* parent) override;
    void ApplyColor(QWidget& control, platform::COLORREF color) override;
};

// Static text, wrapped at the control's width. No points beyond the common ones.
class THILabel final : public THIWin {
public:
    enum class TAlignment { Left, Right, Centre };

    const char* ClassName() const override { return "THILabel"; }

    std::string Caption;
    TAlignment Alignment = TAlignment::Left;

protected:
    QWidget* CreateControl(QWidget* parent) override;
};

// A frame with a caption in its top edge. No points beyond the common ones.
class THIGroupBox final : public THIWin {
public:
    const char* ClassName() const override { return "THIGroupBox"; }

    std::string Caption;

protected:
    QWidget* CreateControl(QWidget* parent) override;
};

// The lines of a CR LF separated text; a last empty line is dropped.
std::vector<std::string> SplitLines(std::string_view text);

} // namespace elements
