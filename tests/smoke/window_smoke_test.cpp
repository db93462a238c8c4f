// The window on a real X server (run under xvfb-run): the program is started,
// the screen is photographed (kept as an artefact of the build), and the
// photograph must show the window centred, its white preview, and text drawn
// in its controls with a font that has every Cyrillic letter of the captions.

#include <gtest/gtest.h>

#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QThread>

#include <cstdlib>

namespace {

constexpr QSize kClient(434, 157);

// Captions of the window, every letter of which must come from a real glyph.
const char* const kCaptions[] = {
    "открыть", "сохранить", "поверх", " опции ", " изображение ", " о программе ",
    "Программа предназначена для быстрого перевода изображения из графических форматов Bitmap, Jpeg в формат Icon",
};

bool IsDark(QRgb pixel)
{
    return qGray(pixel) < 100;
}

int DarkPixels(const QImage& image, const QRect& area)
{
    int dark = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            dark += IsDark(image.pixel(x, y)) ? 1 : 0;
    return dark;
}

TEST(WindowOnAnXServer, ShowsItsCentredWindowWithCyrillicCaptions)
{
    QProcess program;
    program.start(QV_WINDOW_PROGRAM, {});
    ASSERT_TRUE(program.waitForStarted(5000));
    QThread::msleep(2500);

    QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    const QImage shot = screen->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
    shot.save(QV_SCREENSHOT);
    program.terminate();
    program.waitForFinished(5000);
    ASSERT_FALSE(shot.isNull());

    // Without a window manager there is no frame: the client area is centred,
    // halves going to the even neighbour.
    const QSize screenSize = screen->geometry().size();
    const auto centre = [](double value) { return static_cast<int>(std::nearbyint(value)); };
    const QPoint origin(centre(screenSize.width() / 2.0 - kClient.width() / 2.0),
                        centre(screenSize.height() / 2.0 - kClient.height() / 2.0));
    const QRect window(origin, kClient);
    ASSERT_TRUE(shot.rect().contains(window));

    // The button face around the controls and the white 128 x 128 preview.
    EXPECT_EQ(shot.pixel(origin + QPoint(2, 2)) & 0xFFFFFF, 0xF0F0F0u);
    for (const QPoint corner : {QPoint(295, 20), QPoint(422, 20), QPoint(295, 147), QPoint(422, 147), QPoint(358, 84)})
        EXPECT_EQ(shot.pixel(origin + corner) & 0xFFFFFF, 0xFFFFFFu) << corner.x() << "," << corner.y();

    // Text is drawn on the buttons, the check box and the description.
    for (const QRect& area : {QRect(15, 25, 60, 21), QRect(80, 25, 60, 21), QRect(215, 25, 60, 21),
                              QRect(15, 105, 260, 45)})
        EXPECT_GT(DarkPixels(shot, area.translated(origin)), 20) << area.x() << "," << area.y();

    // The font the window asks for, as fontconfig resolves it, has every letter.
    QFont font("MS Sans Serif");
    font.setPointSize(8);
    const QFontMetrics metrics(font);
    for (const char* caption : kCaptions)
        for (const char32_t letter : QString::fromUtf8(caption).toUcs4())
            EXPECT_TRUE(metrics.inFontUcs4(letter)) << "no glyph for U+" << std::hex << static_cast<unsigned>(letter);
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
