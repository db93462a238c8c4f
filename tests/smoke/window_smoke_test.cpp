// The window on a real X server (run under xvfb-run): the program is started,
// the screen is photographed (kept as an artefact of the build), and the
// photograph must show the window centred, its white preview, and text drawn
// in its controls with a font that has every Cyrillic letter of the captions,
// the whole description inside its label. "/ih" shows a box whose title the
// X server holds empty. Started with a picture, it must show it, with the window class its menu
// entry names; that photograph is the README's (scripts/screenshot.sh).

#include <gtest/gtest.h>

#include <QFile>
#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QScreen>
#include <QTemporaryDir>
#include <QThread>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#ifdef QV_HAVE_XCB
#include <xcb/xcb.h>
#endif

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

// The rows of `area` that hold dark pixels, grouped into runs of neighbouring
// rows: the lines of text drawn there, as first and last row.
std::vector<std::pair<int, int>> TextLines(const QImage& image, const QRect& area)
{
    std::vector<std::pair<int, int>> lines;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        if (DarkPixels(image, QRect(area.left(), y, area.width(), 1)) == 0)
            continue;
        if (!lines.empty() && lines.back().second == y - 1)
            lines.back().second = y;
        else
            lines.emplace_back(y, y);
    }
    return lines;
}

// The program, fonts measured at 96 dots per inch.
// QV_SMOKE_PROGRAM, when set, names another copy of the program to start
// (scripts/screenshot.sh starts one from a folder whose name may be shown).
void Start(QProcess& program, const QStringList& arguments)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_FONT_DPI", "96");
    program.setProcessEnvironment(environment);
    const QString other = qEnvironmentVariable("QV_SMOKE_PROGRAM");
    program.start(other.isEmpty() ? QString(QV_WINDOW_PROGRAM) : other, arguments);
}

// Where the client area lies: without a window manager there is no frame, and
// the client area is centred, halves going to the even neighbour.
QRect ClientArea(const QScreen& screen)
{
    const QSize screenSize = screen.geometry().size();
    const auto centre = [](double value) { return static_cast<int>(std::nearbyint(value)); };
    return {QPoint(centre(screenSize.width() / 2.0 - kClient.width() / 2.0),
                   centre(screenSize.height() / 2.0 - kClient.height() / 2.0)),
            kClient};
}

struct Photograph {
    QImage screen;
    QRect window; // the client area on `screen`
};

// Starts the window with `arguments`, lets it settle, photographs the screen,
// calls `whileRunning`, and ends the program.
Photograph PhotographWindow(const QStringList& arguments, const std::function<void()>& whileRunning = {})
{
    QProcess program;
    Start(program, arguments);
    EXPECT_TRUE(program.waitForStarted(5000));
    QThread::msleep(2500);

    Photograph photograph;
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        photograph.screen = screen->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
        photograph.window = ClientArea(*screen);
    }
    if (whileRunning)
        whileRunning();
    program.terminate();
    program.waitForFinished(5000);
    return photograph;
}

TEST(WindowOnAnXServer, ShowsItsCentredWindowWithCyrillicCaptions)
{
    const Photograph photograph = PhotographWindow({});
    const QImage& shot = photograph.screen;
    shot.save(QV_SCREENSHOT);
    ASSERT_FALSE(shot.isNull());
    const QPoint origin = photograph.window.topLeft();
    ASSERT_TRUE(shot.rect().contains(photograph.window));

    // The button face around the controls and the white 128 x 128 preview.
    EXPECT_EQ(shot.pixel(origin + QPoint(2, 2)) & 0xFFFFFF, 0xF0F0F0u);
    for (const QPoint corner : {QPoint(295, 20), QPoint(422, 20), QPoint(295, 147), QPoint(422, 147), QPoint(358, 84)})
        EXPECT_EQ(shot.pixel(origin + corner) & 0xFFFFFF, 0xFFFFFFu) << corner.x() << "," << corner.y();

    // Text is drawn on the buttons, the check box and the description.
    for (const QRect& area : {QRect(15, 25, 60, 21), QRect(80, 25, 60, 21), QRect(215, 25, 60, 21),
                              QRect(15, 105, 260, 45)})
        EXPECT_GT(DarkPixels(shot, area.translated(origin)), 20) << area.x() << "," << area.y();

    // The description, centred under the top of its label, ends in its third
    // line, which is drawn whole above the label's bottom edge.
    const QRect label = QRect(15, 105, 260, 45).translated(origin);
    const auto lines = TextLines(shot, label);
    EXPECT_EQ(lines.size(), 3u) << "lines of text in the description";
    ASSERT_FALSE(lines.empty());
    EXPECT_LE(lines.back().second, label.bottom() - 2) << "the last line reaches the label's bottom edge";

    // The font the window puts in place of "MS Sans Serif" has every letter.
    QFont font("Liberation Sans");
    font.setPointSize(8);
    const QFontMetrics metrics(font);
    for (const char* caption : kCaptions)
        for (const char32_t letter : QString::fromUtf8(caption).toUcs4())
            EXPECT_TRUE(metrics.inFontUcs4(letter)) << "no glyph for U+" << std::hex << static_cast<unsigned>(letter);
}

#ifdef QV_HAVE_XCB
// A property of an X window: present (its type is not None) and its bytes.
struct Property {
    bool present = false;
    std::string bytes;
};

Property ReadProperty(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t name)
{
    Property property;
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, name, XCB_GET_PROPERTY_TYPE_ANY, 0, 4096), nullptr);
    if (reply != nullptr) {
        property.present = reply->type != XCB_ATOM_NONE;
        property.bytes.assign(static_cast<const char*>(xcb_get_property_value(reply)),
                              static_cast<std::size_t>(xcb_get_property_value_length(reply)));
        std::free(reply);
    }
    return property;
}

xcb_atom_t Atom(xcb_connection_t* connection, const char* name)
{
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply != nullptr ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    return atom;
}

// The mapped top-level windows of the program (its WM_CLASS names it).
std::vector<xcb_window_t> ProgramWindows(xcb_connection_t* connection)
{
    std::vector<xcb_window_t> found;
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    xcb_query_tree_reply_t* tree = xcb_query_tree_reply(connection, xcb_query_tree(connection, screen->root), nullptr);
    if (tree == nullptr)
        return found;
    const xcb_window_t* children = xcb_query_tree_children(tree);
    for (int i = 0; i < xcb_query_tree_children_length(tree); ++i) {
        xcb_get_window_attributes_reply_t* attributes = xcb_get_window_attributes_reply(
            connection, xcb_get_window_attributes(connection, children[i]), nullptr);
        const bool viewable = attributes != nullptr && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
        std::free(attributes);
        if (viewable && ReadProperty(connection, children[i], XCB_ATOM_WM_CLASS).bytes.find("qvtarvel") !=
                            std::string::npos)
            found.push_back(children[i]);
    }
    std::free(tree);
    return found;
}

// "qvtarvel /ih": the box's title bar has nothing to show, where Qt alone would
// give it the program's name: its _NET_WM_NAME and WM_NAME are empty.
TEST(WindowOnAnXServer, TheSlashIhBoxHasAnEmptyTitle)
{
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    ASSERT_NE(x11, nullptr) << "not on X11";
    xcb_connection_t* const connection = x11->connection();
    QProcess program;
    Start(program, {"/ih"});
    ASSERT_TRUE(program.waitForStarted(5000));
    std::vector<xcb_window_t> windows;
    for (int tries = 0; tries < 50 && windows.empty(); ++tries) {
        QThread::msleep(100);
        windows = ProgramWindows(connection);
    }
    ASSERT_EQ(windows.size(), 1u) << "the box is the program's only window";
    QThread::msleep(500);
    const Property netName = ReadProperty(connection, windows[0], Atom(connection, "_NET_WM_NAME"));
    const Property name = ReadProperty(connection, windows[0], XCB_ATOM_WM_NAME);
    program.terminate();
    program.waitForFinished(5000);
    EXPECT_TRUE(netName.present);
    EXPECT_EQ(netName.bytes, "");
    EXPECT_TRUE(name.present);
    EXPECT_EQ(name.bytes, "");
}
#endif

// The instance part of the class of the window titled `title`, as the X
// server has it: xwininfo lists "(instance class)" after each window's name.
// Empty when no such window is listed.
QString ClassInstanceOf(const QString& title)
{
    QProcess xwininfo;
    xwininfo.start("xwininfo", {"-root", "-tree"});
    xwininfo.waitForFinished(5000);
    const QRegularExpression line(R"re(0x[0-9a-f]+ ")re" + QRegularExpression::escape(title) + R"re(": \("([^"]*)" )re");
    return line.match(QString::fromUtf8(xwininfo.readAllStandardOutput())).captured(1);
}

// The value of `key` in the menu entry's main group.
QString DesktopEntryValue(const QString& key)
{
    QFile entry(QV_DESKTOP_ENTRY);
    if (!entry.open(QIODevice::ReadOnly))
        return {};
    for (const QByteArray& line : entry.readAll().split('\n'))
        if (line.startsWith(key.toUtf8() + "="))
            return QString::fromUtf8(line.mid(key.size() + 1));
    return {};
}

// The picture the README shows being converted: the application icon on
// white, as a 24-bit BMP the window reads.
QString WritePicture(const QString& path)
{
    QImage picture(QV_APP_ICON_PNG);
    QImage onWhite(picture.size(), QImage::Format_RGB888);
    onWhite.fill(Qt::white);
    QPainter painter(&onWhite);
    painter.drawImage(0, 0, picture);
    painter.end();
    return onWhite.save(path, "BMP") ? path : QString();
}

TEST(WindowOnAnXServer, OpensThePictureNamedOnItsCommandLineAndTellsTheDesktopItsClass)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString picture = WritePicture(folder.filePath("landscape.bmp"));
    ASSERT_FALSE(picture.isEmpty());

    QString instance;
    const Photograph photograph = PhotographWindow({picture}, [&] { instance = ClassInstanceOf(" QV tarvel 0.0.1"); });
    ASSERT_TRUE(photograph.screen.rect().contains(photograph.window));
    const QImage client = photograph.screen.copy(photograph.window);
    client.save(QV_PICTURE_SCREENSHOT);
    QFile::remove(QV_PICTURE_SCREENSHOT_SOURCE);
    QFile::copy(picture, QV_PICTURE_SCREENSHOT_SOURCE);

    // The preview shows the picture (the sky's blue at the top, not white),
    // and the name field its name.
    const QRgb sky = client.pixel(358, 40);
    EXPECT_GT(qBlue(sky), qRed(sky) + 40) << std::hex << sky;
    EXPECT_GT(DarkPixels(client, QRect(200, 50, 75, 20)), 20);

    // On X11 the dock finds the menu entry by the window's class (on Wayland by
    // the desktop file name, which Qt sends as the application's id).
    EXPECT_EQ(instance.toStdString(), DesktopEntryValue("StartupWMClass").toStdString());
    EXPECT_FALSE(instance.isEmpty()) << "no window titled \" QV tarvel 0.0.1\" in xwininfo's list";
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
