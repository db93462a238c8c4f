// The program's start and end: "/ih", and a normal run closed by the user.

#include "tests/app/gui_harness.h"

#include "app/program.h"
#include "elements/link.h"
#include "elements/qt_text.h"
#include "platform/qt/window_title.h"

#include <QApplication>
#include <QMessageBox>
#include <QWidget>
#include <QWindow>

namespace {

TEST(Program, SlashIhShowsAnEmptyMessageBoxAndBuildsNoWindow)
{
    bool answered = false;
    guitest::AnswerNextModal([&](QWidget* dialog) {
        auto* box = qobject_cast<QMessageBox*>(dialog);
        ASSERT_NE(box, nullptr);
        EXPECT_TRUE(box->text().isEmpty());
        // Its title bar shows no text: on this platform the title is a zero-width
        // space, as Qt would show the program's name for an empty one.
        EXPECT_EQ(box->windowTitle(), QString(QChar(platform::kNoTitle)));
        ASSERT_NE(box->windowHandle(), nullptr);
        EXPECT_EQ(box->windowHandle()->title(), QString(QChar(platform::kNoTitle)));
        EXPECT_EQ(box->standardButtons(), QMessageBox::Ok);
        EXPECT_EQ(box->parentWidget(), nullptr);
        for (QWidget* top : QApplication::topLevelWidgets())
            EXPECT_NE(elements::FromQString(top->windowTitle()), " QV tarvel 0.0.1");
        answered = true;
        box->accept();
    });
    const std::string argument = "/ih";
    EXPECT_EQ(app::RunProgram(&argument), 0);
    EXPECT_TRUE(answered);
}

TEST(Program, OtherArgumentsRunTheWindowUntilItIsClosed)
{
    for (const std::string argument : {"/IH", "/ih2", "picture.bmp"}) {
        bool closed = false;
        QTimer::singleShot(100, [&] {
            for (QWidget* top : QApplication::topLevelWidgets()) {
                if (elements::FromQString(top->windowTitle()) == " QV tarvel 0.0.1" && top->isVisible()) {
                    EXPECT_TRUE(elements::TSchemeState::Instance().DispatchEnabled());
                    closed = top->close();
                }
            }
        });
        EXPECT_EQ(app::RunProgram(&argument), 0) << argument;
        EXPECT_TRUE(closed) << argument;
        EXPECT_FALSE(elements::TSchemeState::Instance().DispatchEnabled()) << argument;
    }
}

} // namespace
