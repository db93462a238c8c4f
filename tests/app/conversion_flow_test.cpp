// The conversion through the real scheme and widgets: opening by the dialog
// and by dropping, choosing a size, the capture, and saving.

#include "tests/app/gui_harness.h"
#include "tests/icon/ico_bytes.h"
#include "tests/support/bmp_fixtures.h"
#include "tests/support/file_contents.h"
#include "tests/support/jpeg_fixtures.h"
#include "tests/support/pil_icon_reference.h"
#include "tests/support/icon_alpha_check.h"
#include "tests/support/public_testdata.h"
#include "tests/support/temp_folder.h"

#include "convert/convert_picture.h"
#include "elements/qt_text.h"
#include "picture/raster_bitmap.h"

#include <QApplication>
#include <QAbstractItemView>
#include <QComboBox>
#include <QDropEvent>
#include <QFileDialog>
#include <QLineEdit>
#include <QMimeData>
#include <QTest>
#include <QUrl>
#include <QWheelEvent>
#include <QWindow>

#include <filesystem>
#include <fstream>
#include <functional>
#include <utility>

namespace {

namespace fs = std::filesystem;
using guitest::MainScheme;

// Colour words with red in the lowest byte and blue in the third, the layout bmp24's callback and
// the preview's pixels use.
constexpr std::uint32_t kRed = 0x0000FF;
constexpr std::uint32_t kBlue = 0xFF0000;

// Each test gets the real main window and scheme from MainScheme, plus a fresh temporary folder
// for its pictures and icons.
class ConversionFlow : public MainScheme {
protected:
    // Writes a solid-colour 24-bit BMP of the given size into the test folder and returns its
    // path.
    std::string Picture(const std::string& name, int width, int height, std::uint32_t color)
    {
        const std::string path = folder / name;
        guitest::WriteBytes(path, testsupport::bmp24(width, height, [color](int, int) { return color; }));
        return path;
    }

    void SetText(elements::THIEdit& edit, const std::string& text)
    {
        // Sets the text directly, with no typing involved, the way the other tests fill the folder
        // and name fields before saving.
        static_cast<QLineEdit*>(edit.Control())->setText(elements::ToQString(text));
    }

    std::string NameText() const
    {
        return elements::FromQString(static_cast<QLineEdit*>(scheme->NameEdit->Control())->text());
    }

    // True once the kept capture is size × size and no capture is pending. The capture runs after
    // a timer, so tests poll this with RunUntil.
    bool CaptureOf(int size) const
    {
        return KeptCaptureSize() == std::pair{size, size} && !scheme->CaptureTimer->IsRunning();
    }

    // Drops `data` as the window system does: the drag enters the main window's
    // native window at `at` (in the window's coordinates), moves there and
    // drops; Qt picks the control under that point as the target. Whether the
    // drag was accepted.
    bool DropData(const QMimeData& data, QPoint at)
    {
        // There is no native window to send events to before the window has one; the drop then
        // counts as refused.
        QWindow* native = window->windowHandle();
        if (native == nullptr)
            return false;
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(native, &enter);
        // A drag whose enter event is refused gets no move or drop, as with a real window system.
        if (!enter.isAccepted())
            return false;
        QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(native, &move);
        QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(native, &drop);
        return drop.isAccepted();
    }

    // Drops the files (and a web address) at `at`; the source also offers them as
    // plain text, as file managers do.
    void Drop(const std::vector<std::string>& paths, QPoint at = QPoint(10, 10))
    {
        QList<QUrl> urls;
        for (const std::string& path : paths)
            urls << QUrl::fromLocalFile(elements::ToQString(path));
        // A non-file address goes along with the files, so the window must ignore it and still
        // open the local files.
        urls << QUrl("https://example.invalid/not-a-file.bmp");
        QMimeData data;
        data.setUrls(urls);
        QStringList text;
        for (const QUrl& url : urls)
            text << url.toString();
        // The same addresses are also offered as text, so a control that accepts plain text, such
        // as an edit field, must not take the drop for itself.
        data.setText(text.join("\n"));
        EXPECT_TRUE(DropData(data, at));
    }

    // The middle of a control, in the window's coordinates.
    QPoint MiddleOf(QWidget* control) const { return control->mapTo(window, control->rect().center()); }

    std::string EditText(QWidget* edit) const { return elements::FromQString(static_cast<QLineEdit*>(edit)->text()); }

    qvtest::TempFolder folder{"qv-window"};
};

TEST_F(ConversionFlow, OpeningThroughTheDialogShowsNamesAndCapturesThePicture)
{
    const std::string path = Picture("cat.bmp", 50, 50, kRed);
    guitest::AnswerNextModal([&](QWidget* dialog) {
        auto* files = qobject_cast<QFileDialog*>(dialog);
        ASSERT_NE(files, nullptr);
        // The dialog's title and its one filter are checked exactly as the window sets them.
        EXPECT_EQ(elements::FromQString(files->windowTitle()), "открыть файл с изображением");
        EXPECT_EQ(elements::FromQString(files->nameFilters().join("|")),
                  "Все форматы (*.jpeg *.jpg *.jpe *.ico *.bmp *.pcx)");
        // Answers the modal dialog that the OpenButton click below opens; AnswerNextModal must be
        // armed before the click, because the dialog blocks until answered.
        guitest::ChooseFile(files, path);
    });
    Click(*scheme->OpenButton);

    EXPECT_EQ(NameText(), "cat");
    EXPECT_EQ(scheme->PreviewImage->Picture().Width(), 50);
    // With no size chosen, the preview and its capture are 128 pixels square; a square picture
    // fills it, so the middle pixel is the picture's red.
    ASSERT_TRUE(guitest::RunUntil([this] { return CaptureOf(128); }));
    EXPECT_EQ(PreviewPixels()[64][64], kRed);

    // The next time the dialog opens with the last choice in its name field.
    guitest::AnswerNextModal([&](QWidget* dialog) {
        auto* files = static_cast<QFileDialog*>(dialog);
        EXPECT_EQ(elements::FromQString(files->selectedFiles().value(0)), path);
        // Cancelling the dialog must leave the name from the previous choice.
        files->reject();
    });
    Click(*scheme->OpenButton);
    EXPECT_EQ(NameText(), "cat");
}

TEST_F(ConversionFlow, DroppingTwoFilesLeavesTheLastShownNamedAndCaptured)
{
    const std::string first = Picture("first.bmp", 40, 40, kRed);
    const std::string second = Picture("second.bmp", 40, 40, kBlue);
    Drop({first, second});

    // Of two dropped files the last wins: its stem names the icon, and its capture is what is
    // kept.
    EXPECT_EQ(NameText(), "second");
    EXPECT_TRUE(scheme->CaptureTimer->IsRunning());
    ASSERT_TRUE(guitest::RunUntil([this] { return CaptureOf(128); }));
    auto* kept = const_cast<picture::TRasterBitmap*>(scheme->CaptureStore->Kept());
    EXPECT_EQ(kept->ReadPixel(64, 64), kBlue);
}

TEST_F(ConversionFlow, AMissingFileIsNamedButNeitherShownNorCaptured)
{
    // A file that does not exist still sets the name from its stem, but no capture is started for
    // it.
    Drop({folder / "ghost.bmp"});
    EXPECT_EQ(NameText(), "ghost");
    EXPECT_FALSE(scheme->CaptureTimer->IsRunning());
}

TEST_F(ConversionFlow, Choosing64ForA200By100PictureAndSavingWritesIt)
{
    Drop({Picture("wide.bmp", 200, 100, kRed)});
    ChooseSize("64");
    // The preview takes the chosen 64 × 64 size.
    EXPECT_EQ(scheme->PreviewImage->Control()->geometry(), QRect(295, 20, 64, 64));
    EXPECT_EQ(elements::FromQString(scheme->PreviewImage->Control()->toolTip()), " иконка 64 х 64");
    ASSERT_TRUE(guitest::RunUntil([this] { return CaptureOf(64); }));

    SetText(*scheme->FolderEdit, folder.path().string());
    Click(*scheme->SaveButton);

    const ico_test::IcoFile icon = ico_test::ParseIco(qvtest::ReadFileBytes(folder / "wide.ico"));
    ASSERT_EQ(icon.error, "");
    ASSERT_EQ(icon.images.size(), 1u);
    const ico_test::IcoImage& image = icon.images[0];
    ASSERT_EQ(image.Width(), 64);
    ASSERT_EQ(image.XorRows(), 64);
    for (int y = 0; y < 64; ++y) {
        // 200 × 100 fitted into 64 is 64 × 32, centred with (64 − 32) / 2 = 16 transparent rows
        // above, so rows 16 to 47 are opaque. An AND bit of 1 marks a transparent pixel.
        const bool opaque = y >= 16 && y <= 47;
        for (int x = 0; x < 64; ++x)
            ASSERT_EQ(image.AndBit(x, y), !opaque) << x << "," << y;
    }
}

// A banner whose rows round to none still shows: it keeps the 2 rows equal bands leave at 16.
TEST_F(ConversionFlow, ABannerThinnerThanARowIsPreviewedAndSavedInTwoRows)
{
    Drop({Picture("banner.bmp", 400, 10, kBlue)});
    ChooseSize("16");
    ASSERT_TRUE(guitest::RunUntil([this] { return CaptureOf(16); }));
    SetText(*scheme->FolderEdit, folder.path().string());
    Click(*scheme->SaveButton);

    const ico_test::IcoFile icon = ico_test::ParseIco(qvtest::ReadFileBytes(folder / "banner.ico"));
    ASSERT_EQ(icon.error, "");
    ASSERT_EQ(icon.images.size(), 1u);
    const ico_test::IcoImage& image = icon.images[0];
    ASSERT_EQ(image.Width(), 16);
    for (int y = 0; y < 16; ++y) {
        // 400 × 10 at 16 is 0.4 of a row, yet 2 rows are kept; (16 − 2) / 2 = 7 transparent rows
        // above leaves rows 7 and 8 opaque.
        const bool opaque = y == 7 || y == 8;
        for (int x = 0; x < 16; ++x)
            ASSERT_EQ(image.AndBit(x, y), !opaque) << x << "," << y;
    }
}

TEST_F(ConversionFlow, TheConverterWritesTheSameBytesAsTheWindow)
{
    struct Case {
        std::string picture;
        int width, height;
        std::string size;
    };
    // Sizes 48 and 72, for a landscape and a portrait picture, so both kinds of band are compared.
    for (const Case& c : {Case{"landscape.bmp", 200, 100, "48"}, Case{"portrait.bmp", 33, 70, "72"}}) {
        const std::string path = folder / c.picture;
        // A picture with white in it, so that transparency comes from the picture as well as the bands.
        guitest::WriteBytes(path, testsupport::bmp24(c.width, c.height, [&](int, int y) {
                                return y < c.height / 3 ? 0xFFFFFFu : kRed;
                            }));
        Drop({path});
        ChooseSize(c.size);
        const int size = std::stoi(c.size);
        ASSERT_TRUE(guitest::RunUntil([&] { return CaptureOf(size); })) << c.picture;
        // The window saves into a "window" subfolder and the converter writes beside it, so the
        // two files cannot overwrite each other.
        SetText(*scheme->FolderEdit, folder / "window");
        Click(*scheme->SaveButton);

        const std::string converted = folder / ("cli-" + c.picture + ".ico");
        const int sizes[] = {size};
        // ConvertPicture returns a value only when it fails, so an empty result means the file was
        // written.
        ASSERT_FALSE(convert::ConvertPicture(path, converted, sizes, false).has_value());
        const auto saved = qvtest::ReadFileBytes(folder / ("window/" + fs::path(c.picture).stem().string() + ".ico"));
        EXPECT_FALSE(saved.empty()) << c.picture;
        // Both the existence and the byte-for-byte identity of the two icons are checked; an empty
        // file would fail the first check.
        EXPECT_EQ(saved, qvtest::ReadFileBytes(converted)) << c.picture;
    }
}

// A phone's portrait photo: stored landscape, its EXIF orientation 6 saying
// it is seen turned a quarter clockwise. The saved icon, read back by Pillow,
// is the picture upright (each quadrant's colour where Pillow's exif_transpose
// puts it), fitted as a portrait: the transparent bands left and right.
TEST_F(ConversionFlow, APhonesPortraitPhotoIsSavedUpright)
{
    // Stored 64 x 40 in four quadrants of one colour each, none of them white.
    const std::uint32_t quadrant[2][2] = {{0x0000E0u, 0x00C000u}, {0xE00000u, 0x00C8F0u}};
    // The callback gives byte `c` of the colour of the quadrant holding (x, y): 64 × 40 splits
    // into quadrants of 32 × 20.
    const testsupport::Bytes stored = testsupport::MakeFaithfulJpeg(64, 40, [&](int x, int y, int c) {
        return static_cast<std::uint8_t>(quadrant[y / 20][x / 32] >> (8 * c));
    });
    const std::string path = folder / "portrait.jpg";
    guitest::WriteBytes(path, testsupport::WithExifOrientation(stored, 6));
    // Pillow's own upright version of the file is the reference for where each quadrant belongs
    // after turning.
    const qvtest::PilImage upright = qvtest::RunPilScript("pil_upright_reference.py", {path}, 3);
    if (upright.status == qvtest::PilImage::Status::Unavailable)
        GTEST_SKIP() << "needs /usr/bin/python3 with PIL (python3-pil): " << upright.message;
    ASSERT_EQ(upright.status, qvtest::PilImage::Status::Decoded) << upright.message;
    ASSERT_EQ(std::pair(upright.width, upright.height), std::pair(40, 64));

    Drop({path});
    // The preview already shows the picture turned upright: 40 wide rather than the stored 64.
    EXPECT_EQ(scheme->PreviewImage->Picture().Width(), 40);
    ChooseSize("48");
    ASSERT_TRUE(guitest::RunUntil([this] { return CaptureOf(48); }));
    SetText(*scheme->FolderEdit, folder.path().string());
    Click(*scheme->SaveButton);

    const fs::path saved = folder / "portrait.ico";
    const std::vector<std::uint8_t> bytes = qvtest::ReadFileBytes(saved);
    ASSERT_GE(bytes.size(), 22u);
    // An ICO file has a 6-byte header and then 16-byte directory entries. The first entry's image
    // offset is its bytes 12 to 15, read little-endian, which are the file's bytes 18 to 21.
    const std::uint32_t offset =
        bytes[18] | bytes[19] << 8 | bytes[20] << 16 | static_cast<std::uint32_t>(bytes[21]) << 24;
    const qvtest::PilIconImage icon = qvtest::DecodeIconImageWithPil(saved, offset);
    ASSERT_EQ(icon.status, qvtest::PilImage::Status::Decoded) << icon.message;
    ASSERT_EQ(std::pair(icon.width, icon.height), std::pair(48, 48));

    // 40 x 64 fitted into 48: all 48 rows, the 30 columns from 9 on.
    for (int y = 0; y < 48; ++y) {
        EXPECT_EQ(icon.AlphaAt(4, y), 0) << "left band, row " << y;
        EXPECT_EQ(icon.AlphaAt(43, y), 0) << "right band, row " << y;
        EXPECT_EQ(icon.AlphaAt(24, y), 255) << "middle column, row " << y;
    }
    for (const auto& [qx, qy] : {std::pair(0, 0), std::pair(1, 0), std::pair(0, 1), std::pair(1, 1)}) {
        SCOPED_TRACE("upright quadrant " + std::to_string(qx) + ", " + std::to_string(qy));
        // The upright picture is 40 × 64, so its quadrants are 20 × 32 with centres at (10 + 20qx,
        // 16 + 32qy). Scaled by 48/64 = 0.75 they become 15 × 24 with their top-left at (9 + 15qx,
        // 24qy), so their centres sit near (16 + 15qx, 12 + 24qy). JPEG and scaling allow each
        // channel to differ by up to 2.
        const std::uint32_t want = upright.ColorAt(10 + 20 * qx, 16 + 32 * qy);
        const std::uint32_t got = icon.ColorAt(9 + 7 + 15 * qx, 12 + 24 * qy);
        for (int shift = 0; shift < 24; shift += 8)
            EXPECT_NEAR(static_cast<int>(got >> shift & 0xFF), static_cast<int>(want >> shift & 0xFF), 2)
                << std::hex << got << " against Pillow's " << want;
    }
}

TEST_F(ConversionFlow, SavingWithin100MsOfASizeChoiceWritesThePreviousCapture)
{
    Drop({Picture("pic.bmp", 30, 30, kRed)});
    ASSERT_TRUE(guitest::RunUntil([this] { return CaptureOf(128); }));
    SetText(*scheme->FolderEdit, folder.path().string());

    // Save is clicked right after the size is chosen, before the capture timer fires, so the 128
    // capture already kept is what gets written.
    ChooseSize("32");
    Click(*scheme->SaveButton);

    const ico_test::IcoFile icon = ico_test::ParseIco(qvtest::ReadFileBytes(folder / "pic.ico"));
    ASSERT_EQ(icon.images.size(), 1u) << icon.error;
    EXPECT_EQ(icon.images[0].Width(), 128);
}

TEST_F(ConversionFlow, SavingBeforeAnyCaptureWritesNothing)
{
    SetText(*scheme->FolderEdit, folder.path().string());
    SetText(*scheme->NameEdit, "new");
    { std::ofstream(folder / "kept.ico") << "old bytes"; }

    Click(*scheme->SaveButton);
    SetText(*scheme->NameEdit, "kept");
    Click(*scheme->SaveButton);

    EXPECT_FALSE(fs::exists(folder / "new.ico"));
    std::ifstream kept(folder / "kept.ico");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "old bytes");
    // Only kept.ico is in the folder: neither save created a file, temporary or final.
    EXPECT_EQ(folder.Snapshot().size(), 1u) << "no temporary file is left";
}

TEST_F(ConversionFlow, TheNameIsUsedAsTypedAndMissingFoldersAreMade)
{
    ChooseSize("16");
    ASSERT_TRUE(guitest::RunUntil([this] { return CaptureOf(16); }));
    const std::string nested = folder / "a/b/c";
    // Three folder levels that do not exist yet, written with a trailing slash.
    SetText(*scheme->FolderEdit, nested + "/");
    SetText(*scheme->NameEdit, "a.png");
    Click(*scheme->SaveButton);

    // ".ico" is appended to the name as typed; the name's own ".png" is not replaced.
    const ico_test::IcoFile icon = ico_test::ParseIco(qvtest::ReadFileBytes(nested + "/a.png.ico"));
    ASSERT_EQ(icon.images.size(), 1u) << icon.error;
    ASSERT_EQ(icon.images[0].Width(), 16);
    // No picture: the preview is all white, so the icon is all transparent.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            ASSERT_TRUE(icon.images[0].AndBit(x, y)) << x << "," << y;
}

// Files dropped over any control open, the edit fields included (which would
// otherwise paste the file's address), and leave every field's text alone.
TEST_F(ConversionFlow, FilesDroppedAnywhereOnTheWindowOpen)
{
    const std::string path = Picture("anywhere.bmp", 20, 20, kRed);
    auto* list = static_cast<QComboBox*>(scheme->SizeList->Control());
    const std::string folderText = EditText(scheme->FolderEdit->Control());
    const std::pair<const char*, QWidget*> targets[] = {
        {"FolderEdit", scheme->FolderEdit->Control()}, {"NameEdit", scheme->NameEdit->Control()},
        {"SizeList", list->lineEdit()},                {"OpenButton", scheme->OpenButton->Control()},
        {"PreviewImage", scheme->PreviewImage->Control()}, {"DescriptionLabel", scheme->DescriptionLabel->Control()},
    };
    for (const auto& [name, control] : targets) {
        SCOPED_TRACE(name);
        SetText(*scheme->NameEdit, "before");
        // Waiting until no capture is pending means a running timer after the drop can only have
        // been started by this drop.
        ASSERT_TRUE(guitest::RunUntil([this] { return !scheme->CaptureTimer->IsRunning(); }));
        const QPoint at = MiddleOf(control);
        // Without this check, the point could fall on some other child and the drop would test the
        // wrong control.
        ASSERT_EQ(window->childAt(at), control) << "the point lies on the control";
        Drop({path}, at);
        EXPECT_EQ(NameText(), "anywhere");
        EXPECT_TRUE(scheme->CaptureTimer->IsRunning());
        EXPECT_EQ(EditText(scheme->FolderEdit->Control()), folderText);
        // The size list's edit field must stay empty, with nothing pasted into it.
        EXPECT_TRUE(list->currentText().isEmpty());
    }
    EXPECT_EQ(scheme->PreviewImage->Picture().Width(), 20);
}

// A drag of text alone is the edit field's, as before: it inserts the text.
TEST_F(ConversionFlow, TextDroppedOnAnEditFieldIsStillTheFields)
{
    SetText(*scheme->FolderEdit, "");
    QMimeData data;
    data.setText("typed/elsewhere");
    EXPECT_TRUE(DropData(data, MiddleOf(scheme->FolderEdit->Control())));
    EXPECT_EQ(EditText(scheme->FolderEdit->Control()), "typed/elsewhere");
    // The name field still shows the window's default text, so nothing was opened.
    EXPECT_EQ(NameText(), "имя файла");
    EXPECT_FALSE(scheme->CaptureTimer->IsRunning());
}

// Typed into the list's edit field, then Return, Tab or a click elsewhere:
// nothing is chosen, the preview keeps its size and no capture starts.
TEST_F(ConversionFlow, TypingASizeInTheListChangesNothing)
{
    // Key clicks sent to a null widget go to the focused widget, which needs the window to be
    // active.
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    auto* list = static_cast<QComboBox*>(scheme->SizeList->Control());
    const std::function<void()> leaves[] = {
        [] { QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_Tab); },
        [] {
            QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_Return);
            QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_Tab);
        },
        [this] { QTest::mouseClick(scheme->NameEdit->Control(), Qt::LeftButton); },
    };
    int way = 0;
    for (const auto& leave : leaves) {
        SCOPED_TRACE(way++);
        // Clicking the list's edit field gives the keyboard focus to the combo box itself.
        QTest::mouseClick(list->lineEdit(), Qt::LeftButton);
        ASSERT_EQ(QApplication::focusWidget(), list);
        QTest::keyClicks(static_cast<QWidget*>(nullptr), "48");
        EXPECT_EQ(elements::FromQString(list->currentText()), "48");
        leave();
        // Lets the focus change and any queued signals take effect before the checks.
        guitest::RunFor(20);
        ASSERT_NE(QApplication::focusWidget(), list);
        // An index of -1 shows the typed "48" did not select the list's 48 item.
        EXPECT_EQ(list->currentIndex(), -1);
        EXPECT_EQ(scheme->PreviewImage->Control()->width(), 128);
        EXPECT_FALSE(scheme->CaptureTimer->IsRunning());
        elements::TData selected;
        scheme->SizeList->OfferSelectedText(selected);
        EXPECT_EQ(elements::ValueToText(selected), "");
        // Cleared so the next way of leaving starts from an empty field.
        list->clearEditText();
    }
}

// Only picking an item sets a size: Up or Down and the mouse wheel on the
// closed list, or an item of the open list.
TEST_F(ConversionFlow, PickingAnItemChoosesTheSize)
{
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    auto* list = static_cast<QComboBox*>(scheme->SizeList->Control());
    QTest::mouseClick(list->lineEdit(), Qt::LeftButton);
    ASSERT_EQ(QApplication::focusWidget(), list);
    const auto previewWidth = [this] { return scheme->PreviewImage->Control()->width(); };

    // With nothing selected, the first Down selects the first item.
    QTest::keyClick(list, Qt::Key_Down); // 128
    QTest::keyClick(list, Qt::Key_Down); // 96
    EXPECT_EQ(previewWidth(), 96);
    EXPECT_TRUE(scheme->CaptureTimer->IsRunning());
    QTest::keyClick(list, Qt::Key_Up);
    EXPECT_EQ(previewWidth(), 128);

    const QPoint middle = list->rect().center();
    // −120 is one notch of a mouse wheel turned down, which moves from 128 to the next item, 96.
    QWheelEvent wheel(QPointF(middle), QPointF(list->mapToGlobal(middle)), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(list, &wheel);
    EXPECT_EQ(previewWidth(), 96);

    // The open list: F4 opens it, Down moves in it, Return picks.
    QTest::keyClick(list, Qt::Key_F4);
    ASSERT_TRUE(guitest::RunUntil([list] { return list->view()->isVisible(); }));
    // With the popup open, keys sent to the focused widget reach the popup. Two Downs from 96
    // reach 64, so 72 lies between them in the list.
    QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_Down);
    QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_Down);
    QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_Return);
    ASSERT_TRUE(guitest::RunUntil([list] { return !list->view()->isVisible(); }));
    EXPECT_EQ(previewWidth(), 64);
    EXPECT_EQ(elements::FromQString(scheme->PreviewImage->Control()->toolTip()), " иконка 64 х 64");
}

// The icon made through the window's whole chain (drop, preview, capture,
// save) from 32-bit pictures whose fourth bytes are random and never 0: read
// with PIL, its alpha is 255 exactly where its AND mask is 0.
TEST_F(ConversionFlow, TheSavedIconsAlphaFollowsItsMask)
{
    std::vector<fs::path> icons;
    std::vector<fs::path> pictures;
    const fs::path fakeAlpha = qvtest::PublicFolder("bmp") / "bmpsuite-q/rgb32fakealpha.bmp";
    if (fs::exists(fakeAlpha))
        pictures.push_back(fakeAlpha);
    // A fixed seed keeps the random fourth bytes the same on every run.
    std::uint32_t state = 99;
    for (const auto& [width, height] : {std::pair{36, 36}, std::pair{50, 20}}) {
        testsupport::BmpShape recipe;
        recipe.bitCount = 32;
        recipe.width = width;
        recipe.height = height;
        testsupport::Bytes pixels;
        for (int i = 0; i < width * height; ++i) {
            state = state * 1664525u + 1013904223u;
            const bool white = (i % width) < width / 4;
            // 1 + (0…254) keeps every fourth byte within 1 to 255, never 0.
            const std::uint8_t fourth = static_cast<std::uint8_t>(1 + (state >> 24) % 255);
            // Bytes in file order: three colour bytes, white in the left quarter of each row so
            // the mask also has transparent pixels, then the fourth byte.
            pixels.insert(pixels.end(), {static_cast<std::uint8_t>(white ? 255 : state >> 8),
                                         static_cast<std::uint8_t>(white ? 255 : state >> 16),
                                         static_cast<std::uint8_t>(white ? 255 : state), fourth});
        }
        recipe.pixels = pixels;
        const std::string path = folder / ("stray" + std::to_string(width) + ".bmp");
        guitest::WriteBytes(path, testsupport::MakeBmp(recipe));
        pictures.push_back(path);
    }
    SetText(*scheme->FolderEdit, folder / "icons");
    for (const fs::path& picture : pictures) {
        for (const std::string size : {"16", "48"}) {
            SCOPED_TRACE(picture.string() + " at " + size);
            Drop({picture.string()});
            ChooseSize(size);
            ASSERT_TRUE(guitest::RunUntil([&] { return CaptureOf(std::stoi(size)); }));
            // A distinct name for each picture and size, so no save overwrites an earlier icon.
            SetText(*scheme->NameEdit, picture.stem().string() + "-" + size);
            Click(*scheme->SaveButton);
            icons.push_back(folder / ("icons/" + picture.stem().string() + "-" + size + ".ico"));
            ASSERT_TRUE(fs::exists(icons.back()));
        }
    }
    const qvtest::IconAlphaCheck check = qvtest::CheckIconAlphaAgainstMask(icons);
    // Skipped, not failed, when Pillow cannot be run; the first problem says why.
    if (!check.checked)
        GTEST_SKIP() << "PIL is needed to read the icons' alpha: " << check.problems.front();
    for (const std::string& problem : check.problems)
        ADD_FAILURE() << problem;
    // Every saved icon must have had its image actually read, not just found.
    EXPECT_EQ(static_cast<std::size_t>(check.images), icons.size());
}

} // namespace
