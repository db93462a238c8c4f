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

#include <cstring>
#include <fstream>
#include <iterator>

namespace guitest {

bool RunUntil(const std::function<bool()>& done, int milliseconds)
{
    QDeadlineTimer deadline(milliseconds);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

void RunFor(int milliseconds)
{
    RunUntil([] { return false; }, milliseconds);
}

void AnswerNextModal(std::function<void(QWidget*)> answer, int milliseconds)
{
    auto* poll = new QTimer(qApp);
    auto deadline = std::make_shared<QDeadlineTimer>(milliseconds);
    auto seen = std::make_shared<QPointer<QWidget>>();
    QObject::connect(poll, &QTimer::timeout, poll, [poll, deadline, seen, answer = std::move(answer)] {
        QWidget* dialog = QApplication::activeModalWidget();
        // Answered once it has been up for a whole poll, so its own loop is running.
        if (dialog != nullptr && dialog->isVisible() && *seen == dialog) {
            poll->stop();
            poll->deleteLater();
            answer(dialog);
        } else if (deadline->hasExpired()) {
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
    ASSERT_NE(dialog, nullptr);
    // Typed in full, as a user may: the name then does not depend on the folder
    // the dialog is still busy listing.
    auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
    ASSERT_NE(name, nullptr);
    name->setText(QString::fromStdString(path));
    static_cast<QDialog*>(dialog)->accept(); // QFileDialog checks the choice first
    EXPECT_FALSE(dialog->isVisible()) << "the dialog did not take " << path;
}

std::vector<std::uint8_t> SolidBmp(int width, int height, std::uint32_t color)
{
    const int rowBytes = (width * 3 + 3) / 4 * 4;
    const std::uint32_t pixelBytes = static_cast<std::uint32_t>(rowBytes * height);
    std::vector<std::uint8_t> bytes(54 + pixelBytes, 0);
    auto put16 = [&](std::size_t at, std::uint32_t v) {
        bytes[at] = static_cast<std::uint8_t>(v);
        bytes[at + 1] = static_cast<std::uint8_t>(v >> 8);
    };
    auto put32 = [&](std::size_t at, std::uint32_t v) {
        put16(at, v & 0xFFFF);
        put16(at + 2, v >> 16);
    };
    bytes[0] = 'B';
    bytes[1] = 'M';
    put32(2, static_cast<std::uint32_t>(bytes.size()));
    put32(10, 54);
    put32(14, 40);
    put32(18, static_cast<std::uint32_t>(width));
    put32(22, static_cast<std::uint32_t>(height));
    put16(26, 1);
    put16(28, 24);
    put32(34, pixelBytes);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const std::size_t at = 54 + static_cast<std::size_t>(y * rowBytes + x * 3);
            bytes[at] = static_cast<std::uint8_t>(color >> 16);    // blue
            bytes[at + 1] = static_cast<std::uint8_t>(color >> 8); // green
            bytes[at + 2] = static_cast<std::uint8_t>(color);      // red
        }
    }
    return bytes;
}

void WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

TIconFile ReadIconFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    TIconFile icon;
    auto read32 = [&](std::size_t at) {
        std::uint32_t v = 0;
        std::memcpy(&v, bytes.data() + at, 4);
        return v;
    };
    if (bytes.size() < 22 + 40)
        return icon;
    const std::size_t header = read32(18);
    if (header + 40 > bytes.size())
        return icon;
    icon.Width = static_cast<int>(read32(header + 4));
    icon.Height = static_cast<int>(read32(header + 8)) / 2;
    const int bitCount = bytes[header + 14] | bytes[header + 15] << 8;
    const std::size_t colorRow = static_cast<std::size_t>((icon.Width * bitCount + 31) / 32 * 4);
    const std::size_t maskRow = static_cast<std::size_t>((icon.Width + 31) / 32 * 4);
    const std::size_t palette = bitCount <= 8 ? (std::size_t{1} << bitCount) * 4 : 0;
    const std::size_t mask = header + 40 + palette + colorRow * static_cast<std::size_t>(icon.Height);
    if (mask + maskRow * static_cast<std::size_t>(icon.Height) > bytes.size())
        return TIconFile{};
    for (int y = 0; y < icon.Height; ++y) {
        // Rows are stored bottom-up.
        const std::size_t row = mask + maskRow * static_cast<std::size_t>(icon.Height - 1 - y);
        std::vector<bool> transparent;
        for (int x = 0; x < icon.Width; ++x)
            transparent.push_back((bytes[row + static_cast<std::size_t>(x / 8)] >> (7 - x % 8) & 1) != 0);
        icon.Transparent.push_back(std::move(transparent));
    }
    return icon;
}

void MainScheme::SetUp()
{
    scheme = std::make_unique<app::TClassMainForm_8B46168>();
    scheme->StartScheme();
    window = scheme->MainWindow->Control();
    window->show();
    watchdog_.setSingleShot(true);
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
    emit list->activated(index);
}

void MainScheme::Click(elements::THIWin& button)
{
    static_cast<QPushButton*>(button.Control())->click();
}

std::vector<std::vector<std::uint32_t>> MainScheme::PreviewPixels() const
{
    elements::TData handle;
    scheme->PreviewImage->OfferWindowHandle(handle);
    platform::RECT rect{};
    platform::GetWindowRect(handle.IntValue, &rect);
    const platform::WindowDc dc(handle.IntValue);
    std::vector<std::vector<std::uint32_t>> pixels;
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
