#pragma once
// Driving the real window in tests: running Qt's event loop for a while or
// until something holds, answering modal dialogs, and the main scheme built,
// started and shown for each test.

#include "app/main_scheme.h"

#include <gtest/gtest.h>

#include <QPointer>
#include <QTimer>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QWidget;

namespace guitest {

// Runs the event loop until `done` holds or `milliseconds` pass; whether it holds.
bool RunUntil(const std::function<bool()>& done, int milliseconds = 3000);
// Runs the event loop for `milliseconds`.
void RunFor(int milliseconds);

// Once a modal dialog opens (within `milliseconds`), calls `answer` with it.
// A dialog that opens later is left alone; the fixture's watchdog ends it.
void AnswerNextModal(std::function<void(QWidget* dialog)> answer, int milliseconds = 5000);

// Types `path` into an open-file dialog's name field and confirms it.
void ChooseFile(QWidget* fileDialog, const std::string& path);

void WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes);

// The main scheme, built, started and shown; closed and destroyed after the
// test. A modal dialog still open after the watchdog's time is rejected and
// fails the test, so a stuck dialog costs seconds.
class MainScheme : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Chooses the item `text` of the size list as the user would.
    void ChooseSize(const std::string& text);
    // Presses a button as the user would.
    static void Click(elements::THIWin& button);
    // The preview's current pixels as the capture reads them, top row first.
    std::vector<std::vector<std::uint32_t>> PreviewPixels() const;
    // The size of the capture the store keeps (0 x 0 before any).
    std::pair<int, int> KeptCaptureSize() const;

    std::unique_ptr<app::TClassMainForm_8B46168> scheme;
    QWidget* window = nullptr;

private:
    QTimer watchdog_;
};

} // namespace guitest
