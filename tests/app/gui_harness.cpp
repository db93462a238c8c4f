/*
 * Drives the real Qt window from tests by pumping the event loop until a condition holds or time
 * runs out. AnswerNextModal polls every 20 ms on a timer owned by the application and hands a
 * modal dialog to the caller's answer once the dialog has stayed up between two polls. The
 * MainScheme fixture builds and starts the scheme, shows its window, and waits for the start timer
 * to stop. It also arms an 8-second watchdog that fails the test and closes any modal dialog still
 * open. The pixel and capture readers inspect the preview and the capture store of that same
 * scheme.
 */
#include "tests/app/gui_harness.h"

#include "picture/raster_bitmap.h"
#include "platform/gdi.h"
#include "platform/qt/window_dc.h"
#include "platform/qt/window_handles.h"

#include <QApplication>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>

#include <fstream>

namespace guitest {

bool RunUntil(const std::function<bool()>& done, int milliseconds)
{
    // The deadline starts counting when it is constructed, so the time spent in done() counts
    // against it too.
    QDeadlineTimer deadline(milliseconds);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        // Each round processes events for at most 10 ms, so done() is checked again often and the
        // deadline is overshot by little.
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

void RunFor(int milliseconds)
{
    // A condition that never holds makes the loop use up the whole time.
    RunUntil([] { return false; }, milliseconds);
}

void AnswerNextModal(std::function<void(QWidget*)> answer, int milliseconds)
{
    // The timer is parented to the application so that it outlives this call; it removes itself
    // with deleteLater once it has answered or given up.
    auto* poll = new QTimer(qApp);
    auto deadline = std::make_shared<QDeadlineTimer>(milliseconds);
    // The deadline and the last-seen dialog are held behind shared pointers so that every copy of
    // the lambda sees one state. The QPointer turns null if the dialog it saw is destroyed.
    auto seen = std::make_shared<QPointer<QWidget>>();
    QObject::connect(poll, &QTimer::timeout, poll, [poll, deadline, seen, answer = std::move(answer)] {
        QWidget* dialog = QApplication::activeModalWidget();
        // Answered once it has been up for a whole poll, so its own loop is running.
        if (dialog != nullptr && dialog->isVisible() && *seen == dialog) {
            poll->stop();
            poll->deleteLater();
            answer(dialog);
        } else if (deadline->hasExpired()) {
            // Only reaching the deadline reports a failure; the timer stops on either branch.
            ADD_FAILURE() << "no modal dialog opened";
            poll->stop();
            poll->deleteLater();
        }
        *seen = dialog;
    });
    poll->start(20);
}

void ChooseFile(QWidget* fileDialog, const std::string& path)
{
    auto* dialog = qobject_cast<QFileDialog*>(fileDialog);
    // qobject_cast yields null for anything other than a QFileDialog, and the assertion then ends
    // the helper.
    ASSERT_NE(dialog, nullptr);
    // Typed in full, as a user may: the name then does not depend on the folder
    // the dialog is still busy listing.
    auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
    // The name field is found by its object name; a dialog without that child stops the helper
    // here.
    ASSERT_NE(name, nullptr);
    name->setText(QString::fromStdString(path));
    static_cast<QDialog*>(dialog)->accept(); // QFileDialog checks the choice first
    // If the dialog declines the choice it stays visible, and this check reports which path was
    // refused.
    EXPECT_FALSE(dialog->isVisible()) << "the dialog did not take " << path;
}

void WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

void MainScheme::SetUp()
{
    scheme = std::make_unique<app::TClassMainForm_8B46168>();
    // The scheme must be started before its window control is read and shown.
    scheme->StartScheme();
    window = scheme->MainWindow->Control();
    window->show();
    watchdog_.setSingleShot(true);
    // The watchdog is single-shot from SetUp. Closing the dialog ends its modal loop, so a test
    // blocked inside that loop can continue to its end.
    QObject::connect(&watchdog_, &QTimer::timeout, [] {
        if (QWidget* dialog = QApplication::activeModalWidget()) {
            ADD_FAILURE() << "a modal dialog was still open: " << dialog->windowTitle().toStdString();
            dialog->close();
        }
    });
    watchdog_.start(8000);
    // The start timers tick once the loop runs.
    RunUntil([this] { return !scheme->StartTimer->IsRunning(); });
}

void MainScheme::TearDown()
{
    // Stopped first, so it cannot fire while the window and the scheme are being torn down.
    watchdog_.stop();
    if (window != nullptr)
        window->close();
    scheme.reset();
}

void MainScheme::ChooseSize(const std::string& text)
{
    auto* list = static_cast<QComboBox*>(scheme->SizeList->Control());
    const int index = list->findText(QString::fromStdString(text));
    ASSERT_GE(index, 0) << text;
    list->setCurrentIndex(index);
    // setCurrentIndex alone does not emit activated, which Qt sends only for user choices, so the
    // signal is emitted by hand to reach the scheme's handler.
    emit list->activated(index);
}

void MainScheme::Click(elements::THIWin& button)
{
    static_cast<QPushButton*>(button.Control())->click();
}

std::vector<std::vector<std::uint32_t>> MainScheme::PreviewPixels() const
{
    elements::TData handle;
    // The preview offers its native handle through a data value, and the handle's rectangle sets
    // how many rows and columns are read.
    scheme->PreviewImage->OfferWindowHandle(handle);
    platform::RECT rect{};
    platform::GetWindowRect(handle.IntValue, &rect);
    const platform::WindowDc dc(handle.IntValue);
    std::vector<std::vector<std::uint32_t>> pixels;
    // Rows come first, so the result is indexed as pixels[y][x], with (0, 0) at the window's top
    // left.
    for (int y = 0; y < rect.bottom - rect.top; ++y) {
        std::vector<std::uint32_t> row;
        for (int x = 0; x < rect.right - rect.left; ++x)
            row.push_back(platform::GetPixel(dc, x, y));
        pixels.push_back(std::move(row));
    }
    return pixels;
}

std::pair<int, int> MainScheme::KeptCaptureSize() const
{
    const picture::TRasterBitmap* kept = scheme->CaptureStore->Kept();
    return kept == nullptr ? std::pair{0, 0} : std::pair{kept->Width(), kept->Height()};
}

} // namespace guitest
