// The main window right after start: what the user sees, where the focus is,
// and how Tab moves it.

#include "tests/app/gui_harness.h"

#include "app/frame_schemes.h"

#include "elements/qt_text.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>

#include <filesystem>
#include <initializer_list>

namespace {

using guitest::MainScheme;

std::string Text(const QLineEdit* edit)
{
    return elements::FromQString(edit->text());
}

TEST_F(MainScheme, StartsWithTheProgramsFolderNoSizeAndAWhitePreview)
{
    // The program's folder is read from /proc/self/exe, which works on Linux only. The field shows
    // it with a trailing slash.
    const std::string programFolder = std::filesystem::read_symlink("/proc/self/exe").parent_path().string() + "/";
    EXPECT_EQ(Text(static_cast<QLineEdit*>(scheme->FolderEdit->Control())), programFolder);
    EXPECT_EQ(Text(static_cast<QLineEdit*>(scheme->NameEdit->Control())), "имя файла");

    auto* sizes = static_cast<QComboBox*>(scheme->SizeList->Control());
    QStringList items;
    for (int i = 0; i < sizes->count(); ++i)
        items << sizes->itemText(i);
    EXPECT_EQ(items.join(","), "128,96,72,64,48,32,24,16");
    // Index -1 with empty text means no size is chosen at start.
    EXPECT_EQ(sizes->currentIndex(), -1);
    EXPECT_TRUE(sizes->currentText().isEmpty());

    const QWidget* preview = scheme->PreviewImage->Control();
    // The preview sits inside the picture frame, which spans (290, 5, 140, 150), at its full 128 x
    // 128 size.
    EXPECT_EQ(preview->geometry(), QRect(295, 20, 128, 128));
    EXPECT_EQ(elements::FromQString(preview->toolTip()), " иконка 128 х 128");
    const auto pixels = PreviewPixels();
    // 128 rows, then every pixel white before any capture. ASSERT stops at the first wrong pixel
    // instead of reporting up to 16384 of them.
    ASSERT_EQ(pixels.size(), 128u);
    for (const auto& row : pixels)
        for (std::uint32_t pixel : row)
            ASSERT_EQ(pixel, 0xFFFFFFu);

    EXPECT_TRUE(static_cast<QCheckBox*>(scheme->OnTopBox->Control())->isChecked());
    // The start tick has put the window on top.
    EXPECT_TRUE(window->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_EQ(scheme->CaptureStore->Kept(), nullptr);
}

TEST_F(MainScheme, WindowHasItsCaptionsFixedSizeAndFrame)
{
    EXPECT_EQ(elements::FromQString(window->windowTitle()), " QV tarvel 0.0.1");
    EXPECT_EQ(elements::FromQString(QApplication::applicationName()), " QV tarmed 0.0.1");
    EXPECT_EQ(window->size(), QSize(434, 157));
    // Equal minimum and maximum sizes keep the user from resizing the window.
    EXPECT_EQ(window->minimumSize(), window->maximumSize());
    EXPECT_FALSE(window->windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_FALSE(window->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    EXPECT_TRUE(window->windowFlags().testFlag(Qt::WindowCloseButtonHint));
    EXPECT_FALSE(window->windowIcon().isNull());

    struct Caption {
        QWidget* control;
        QRect geometry;
        std::string text;
        std::string hint;
    };
    // Despite its name, this lambda returns the control of any element, so the list and the two
    // edits go through it too.
    const auto button = [](elements::THIWin* e) { return e->Control(); };
    const Caption table[] = {
        {button(scheme->OpenButton), {15, 25, 60, 21}, "открыть", "открыть файл с изображением"},
        {button(scheme->SaveButton), {80, 25, 60, 21}, "сохранить", "сохранить иконку в файл"},
        {button(scheme->BrowseButton), {170, 50, 25, 20}, "...", "выбрать папку для сохранения файла иконки"},
        {button(scheme->OnTopBox), {200, 25, 75, 21}, "поверх", "поверх остальных окон"},
        {button(scheme->SizeList), {145, 25, 50, 21}, "", "размер иконки"},
        {button(scheme->FolderEdit), {15, 50, 150, 20}, "", "адрес папки для сохранения иконки"},
        {button(scheme->NameEdit), {200, 50, 75, 20}, "", "имя файла иконки"},
    };
    for (const Caption& c : table) {
        SCOPED_TRACE(c.text + " " + c.hint);
        EXPECT_EQ(c.control->geometry(), c.geometry);
        EXPECT_EQ(elements::FromQString(c.control->toolTip()), c.hint);
        // Tooltips are checked for all seven controls, but text only for buttons and the check
        // box. The empty text in the rows for the list and the edits is never compared.
        if (auto* pressable = qobject_cast<QAbstractButton*>(c.control)) {
            EXPECT_EQ(elements::FromQString(pressable->text()), c.text);
        }
    }

    auto* label = static_cast<QLabel*>(scheme->DescriptionLabel->Control());
    EXPECT_EQ(label->geometry(), QRect(15, 105, 260, 45));
    EXPECT_TRUE(label->wordWrap());
    EXPECT_TRUE(label->alignment().testFlag(Qt::AlignHCenter));
    EXPECT_NE(elements::FromQString(label->text()).find("в формат Icon  - указанного размера."), std::string::npos);

    // The frames lie beneath the controls they surround.
    const QObjectList& children = window->children();
    for (const auto& [frame, rect, caption] : {std::tuple{scheme->OptionsFrame, QRect(5, 5, 280, 75), " опции "},
                                                std::tuple{scheme->PictureFrame, QRect(290, 5, 140, 150), " изображение "},
                                                std::tuple{scheme->AboutFrame, QRect(5, 85, 280, 70), " о программе "}}) {
        auto* box = static_cast<QGroupBox*>(app::FrameOf(*frame)->Control());
        EXPECT_EQ(box->geometry(), rect);
        EXPECT_EQ(elements::FromQString(box->title()), caption);
        // Qt stacks siblings in the order of the children list, later ones on top. So a frame
        // listed before the preview and the open button is drawn beneath them.
        EXPECT_LT(children.indexOf(box), children.indexOf(scheme->PreviewImage->Control()));
        EXPECT_LT(children.indexOf(box), children.indexOf(scheme->OpenButton->Control()));
        // Frames take no focus, so Tab skips them.
        EXPECT_EQ(box->focusPolicy(), Qt::NoFocus);
    }
}

// The window active, as after start; the focus is then where the window put it.
void Activate(QWidget* window)
{
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    // Activation alone does not place the focus at once; the loop runs until some widget holds it.
    ASSERT_TRUE(guitest::RunUntil([window] { return window->focusWidget() != nullptr; }));
}

// A key pressed and released on whatever has the keyboard focus, as the user would.
void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QTest::keyClick(static_cast<QWidget*>(nullptr), key, modifiers);
}

TEST_F(MainScheme, FocusStartsOnTheHiddenButtonAndTabWalksTheControlsInOrder)
{
    Activate(window);
    EXPECT_EQ(QApplication::focusWidget(), scheme->HiddenButton->Control());
    // The hidden button lies outside the window's rectangle: it takes the focus but cannot be
    // seen.
    EXPECT_FALSE(window->rect().intersects(scheme->HiddenButton->Control()->geometry()));

    const std::vector<QWidget*> order = {
        scheme->HiddenButton->Control(), scheme->OpenButton->Control(), scheme->BrowseButton->Control(),
        scheme->SaveButton->Control(),   scheme->OnTopBox->Control(),   scheme->SizeList->Control(),
        scheme->FolderEdit->Control(),   scheme->NameEdit->Control(),
    };
    const std::size_t n = order.size();
    // With n = 8, Tab number i lands on order[i % 8]. The eighth Tab wraps back to the hidden
    // button at order[0].
    for (std::size_t i = 1; i <= n; ++i) {
        Press(Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), order[i % n]) << "Tab " << i;
    }
    // The forward loop ends on order[0], so Shift+Tab number i lands on order[(16 - i) % 8]. For
    // example, i = 1 gives order[7], the name edit, and i = 8 gives order[0] again.
    for (std::size_t i = 1; i <= n; ++i) {
        Press(Qt::Key_Tab, Qt::ShiftModifier);
        EXPECT_EQ(QApplication::focusWidget(), order[(2 * n - i) % n]) << "Shift+Tab " << i;
    }
}

TEST_F(MainScheme, TheArrowKeysDoNotMoveTheFocus)
{
    Activate(window);
    // Right after start Right and then Space would press "открыть" if Right moved the focus.
    Press(Qt::Key_Right);
    ASSERT_EQ(QApplication::focusWidget(), scheme->HiddenButton->Control());
    Press(Qt::Key_Space);
    // Space presses the focused hidden button; had the focus moved to the open button instead, a
    // file dialog would be modal within 100 ms.
    guitest::RunFor(100);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);

    // On every button and the check box, each arrow key leaves the focus where it is.
    for (elements::THIWin* control : std::initializer_list<elements::THIWin*>{
             scheme->HiddenButton, scheme->OpenButton, scheme->BrowseButton, scheme->SaveButton, scheme->OnTopBox}) {
        ASSERT_EQ(QApplication::focusWidget(), control->Control());
        for (const Qt::Key arrow : {Qt::Key_Right, Qt::Key_Down, Qt::Key_Left, Qt::Key_Up}) {
            Press(arrow);
            EXPECT_EQ(QApplication::focusWidget(), control->Control()) << elements::FromQString(
                static_cast<QAbstractButton*>(control->Control())->text()) << " key " << arrow;
        }
        Press(Qt::Key_Tab);
    }
    // The arrow keys also left the on-top check box unchanged.
    EXPECT_TRUE(static_cast<QCheckBox*>(scheme->OnTopBox->Control())->isChecked());
}

// "MS Sans Serif" 8 pt at 96 dpi: every caption fits its control and the whole
// description fits its 260 x 45 label in three lines, as on the original system.
TEST_F(MainScheme, EveryCaptionAndTheWholeDescriptionFit)
{
    // main sets QT_FONT_DPI to 96; the measurements below depend on it.
    ASSERT_EQ(window->logicalDpiY(), 96);
    auto* label = static_cast<QLabel*>(scheme->DescriptionLabel->Control());
    const QFontMetrics metrics(label->font());
    const QRect text = metrics.boundingRect(QRect(0, 0, label->width(), 1000),
                                            Qt::TextWordWrap | Qt::AlignHCenter, label->text());
    // Dividing with half a line added rounds to the nearest whole number of lines. With a line
    // spacing of 13, a height of 39 gives (39 + 6) / 13 = 3, and 32 gives 38 / 13 = 2.
    EXPECT_EQ((text.height() + metrics.lineSpacing() / 2) / metrics.lineSpacing(), 3)
        << "the description takes " << text.height() << " pixels in " << QFontInfo(label->font()).family().toStdString();
    EXPECT_LE(text.height(), label->height());
    // heightForWidth covers the label's own layout of the wrapped text, which can differ from the
    // bounding rectangle measured above.
    EXPECT_LE(label->heightForWidth(label->width()), label->height());

    for (elements::THIWin* control : std::initializer_list<elements::THIWin*>{
             scheme->OpenButton, scheme->SaveButton, scheme->BrowseButton, scheme->OnTopBox}) {
        auto* button = static_cast<QAbstractButton*>(control->Control());
        QStyleOptionButton option;
        option.initFrom(button);
        option.text = button->text();
        const bool box = qobject_cast<QCheckBox*>(button) != nullptr;
        const QRect contents = button->style()->subElementRect(
            box ? QStyle::SE_CheckBoxContents : QStyle::SE_PushButtonContents, &option, button);
        EXPECT_LE(QFontMetrics(button->font()).horizontalAdvance(button->text()), contents.width())
            << elements::FromQString(button->text());
    }
}

} // namespace
