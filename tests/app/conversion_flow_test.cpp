// The conversion through the real scheme and widgets: opening by the dialog
// and by dropping, choosing a size, the capture, and saving.

#include "tests/app/gui_harness.h"
#include "tests/icon/ico_bytes.h"
#include "tests/support/bmp_fixtures.h"
#include "tests/support/temp_folder.h"

#include "cli/convert_picture.h"
#include "elements/qt_text.h"
#include "picture/raster_bitmap.h"

#include <QApplication>
#include <QComboBox>
#include <QDropEvent>
#include <QFileDialog>
#include <QLineEdit>
#include <QMimeData>
#include <QUrl>

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;
using guitest::MainScheme;

constexpr std::uint32_t kRed = 0x0000FF;
constexpr std::uint32_t kBlue = 0xFF0000;

class ConversionFlow : public MainScheme {
protected:
    std::string Picture(const std::string& name, int width, int height, std::uint32_t color)
    {
        const std::string path = folder / name;
        guitest::WriteBytes(path, testsupport::bmp24(width, height, [color](int, int) { return color; }));
        return path;
    }

    void SetText(elements::THIEdit& edit, const std::string& text)
    {
        static_cast<QLineEdit*>(edit.Control())->setText(elements::ToQString(text));
    }

    std::string NameText() const
    {
        return elements::FromQString(static_cast<QLineEdit*>(scheme->NameEdit->Control())->text());
    }

    bool CaptureOf(int size) const
    {
        return KeptCaptureSize() == std::pair{size, size} && !scheme->CaptureTimer->IsRunning();
    }

    void Drop(const std::vector<std::string>& paths)
    {
        QList<QUrl> urls;
        for (const std::string& path : paths)
            urls << QUrl::fromLocalFile(elements::ToQString(path));
        urls << QUrl("https://example.invalid/not-a-file.bmp");
        QMimeData data;
        data.setUrls(urls);
        // As the window system delivers a drop: the drag enters, then the files drop.
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(window, &enter);
        ASSERT_TRUE(enter.isAccepted());
        QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(window, &drop);
    }

    qvtest::TempFolder folder{"qv-window"};
};

TEST_F(ConversionFlow, OpeningThroughTheDialogShowsNamesAndCapturesThePicture)
{
    const std::string path = Picture("cat.bmp", 50, 50, kRed);
    guitest::AnswerNextModal([&](QWidget* dialog) {
        auto* files = qobject_cast<QFileDialog*>(dialog);
        ASSERT_NE(files, nullptr);
        EXPECT_EQ(elements::FromQString(files->windowTitle()), "открыть файл с изображением");
        EXPECT_EQ(elements::FromQString(files->nameFilters().join("|")),
                  "Все форматы (*.jpeg *.jpg *.jpe *.ico *.bmp *.pcx)");
        guitest::ChooseFile(files, path);
    });
    Click(*scheme->OpenButton);

    EXPECT_EQ(NameText(), "cat");
    EXPECT_EQ(scheme->PreviewImage->Picture().Width(), 50);
    ASSERT_TRUE(guitest::RunUntil([this] { return CaptureOf(128); }));
    EXPECT_EQ(PreviewPixels()[64][64], kRed);

    // The next time the dialog opens with the last choice in its name field.
    guitest::AnswerNextModal([&](QWidget* dialog) {
        auto* files = static_cast<QFileDialog*>(dialog);
        EXPECT_EQ(elements::FromQString(files->selectedFiles().value(0)), path);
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

    EXPECT_EQ(NameText(), "second");
    EXPECT_TRUE(scheme->CaptureTimer->IsRunning());
    ASSERT_TRUE(guitest::RunUntil([this] { return CaptureOf(128); }));
    auto* kept = const_cast<picture::TRasterBitmap*>(scheme->CaptureStore->Kept());
    EXPECT_EQ(kept->ReadPixel(64, 64), kBlue);
}

TEST_F(ConversionFlow, AMissingFileIsNamedButNeitherShownNorCaptured)
{
    Drop({folder / "ghost.bmp"});
    EXPECT_EQ(NameText(), "ghost");
    EXPECT_FALSE(scheme->CaptureTimer->IsRunning());
}

TEST_F(ConversionFlow, Choosing64ForA200By100PictureAndSavingWritesIt)
{
    Drop({Picture("wide.bmp", 200, 100, kRed)});
    ChooseSize("64");
    EXPECT_EQ(scheme->PreviewImage->Control()->geometry(), QRect(295, 20, 64, 64));
    EXPECT_EQ(elements::FromQString(scheme->PreviewImage->Control()->toolTip()), " иконка 64 х 64");
    ASSERT_TRUE(guitest::RunUntil([this] { return CaptureOf(64); }));

    SetText(*scheme->FolderEdit, folder.path().string());
    Click(*scheme->SaveButton);

    const ico_test::IcoFile icon = ico_test::ParseIco(guitest::ReadBytes(folder / "wide.ico"));
    ASSERT_EQ(icon.error, "");
    ASSERT_EQ(icon.images.size(), 1u);
    const ico_test::IcoImage& image = icon.images[0];
    ASSERT_EQ(image.Width(), 64);
    ASSERT_EQ(image.XorRows(), 64);
    for (int y = 0; y < 64; ++y) {
        const bool opaque = y >= 16 && y <= 47;
        for (int x = 0; x < 64; ++x)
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
        SetText(*scheme->FolderEdit, folder / "window");
        Click(*scheme->SaveButton);

        const std::string converted = folder / ("cli-" + c.picture + ".ico");
        const int sizes[] = {size};
        ASSERT_TRUE(cli::ConvertPicture(path, converted, sizes, false).converted);
        const auto saved = guitest::ReadBytes(folder / ("window/" + fs::path(c.picture).stem().string() + ".ico"));
        EXPECT_FALSE(saved.empty()) << c.picture;
        EXPECT_EQ(saved, guitest::ReadBytes(converted)) << c.picture;
    }
}

TEST_F(ConversionFlow, SavingWithin100MsOfASizeChoiceWritesThePreviousCapture)
{
    Drop({Picture("pic.bmp", 30, 30, kRed)});
    ASSERT_TRUE(guitest::RunUntil([this] { return CaptureOf(128); }));
    SetText(*scheme->FolderEdit, folder.path().string());

    ChooseSize("32");
    Click(*scheme->SaveButton);

    const ico_test::IcoFile icon = ico_test::ParseIco(guitest::ReadBytes(folder / "pic.ico"));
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
    EXPECT_EQ(folder.Snapshot().size(), 1u) << "no temporary file is left";
}

TEST_F(ConversionFlow, TheNameIsUsedAsTypedAndMissingFoldersAreMade)
{
    ChooseSize("16");
    ASSERT_TRUE(guitest::RunUntil([this] { return CaptureOf(16); }));
    const std::string nested = folder / "a/b/c";
    SetText(*scheme->FolderEdit, nested + "/");
    SetText(*scheme->NameEdit, "a.png");
    Click(*scheme->SaveButton);

    const ico_test::IcoFile icon = ico_test::ParseIco(guitest::ReadBytes(nested + "/a.png.ico"));
    ASSERT_EQ(icon.images.size(), 1u) << icon.error;
    ASSERT_EQ(icon.images[0].Width(), 16);
    // No picture: the preview is all white, so the icon is all transparent.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            ASSERT_TRUE(icon.images[0].AndBit(x, y)) << x << "," << y;
}

TEST_F(ConversionFlow, TypingASizeInTheListChangesNothing)
{
    auto* list = static_cast<QComboBox*>(scheme->SizeList->Control());
    list->setFocus();
    list->lineEdit()->setText("64");
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(list->lineEdit(), &enter);
    EXPECT_EQ(scheme->PreviewImage->Control()->width(), 128);
    EXPECT_FALSE(scheme->CaptureTimer->IsRunning());
}

} // namespace
