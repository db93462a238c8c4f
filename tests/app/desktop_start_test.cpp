// What the program adds to the start for a desktop: a picture named on the
// command line is opened as if dropped, and a folder field the user cannot
// write into moves to the home folder.

#include "tests/app/gui_harness.h"

#include "app/command_line_picture.h"
#include "app/program.h"
#include "app/start_folder.h"
#include "elements/qt_text.h"
#include "picture/raster_bitmap.h"
#include "tests/support/bmp_fixtures.h"
#include "tests/support/temp_folder.h"

#include <QLineEdit>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>

namespace {

namespace fs = std::filesystem;

constexpr std::uint32_t kRed = 0x0000FF;

// Reads the edit's text through its Qt control; the cast holds only while every THIEdit passed
// here is backed by a QLineEdit.
std::string Text(const elements::THIEdit& edit)
{
    return elements::FromQString(static_cast<const QLineEdit*>(edit.Control())->text());
}

// The table runs with the temporary folder as the working folder, so relative arguments resolve
// inside it. Each row expects either the absolute name a drop would give or nothing.
TEST(CommandLinePicture, OnlyAnExistingFileWithAReadersExtensionIsOpened)
{
    qvtest::TempFolder folder("qv-argument");
    // Every file holds the same three bytes, so only the name and the kind of entry decide the
    // outcome. notes.txt, f.jpe, g.dib and noext all exist and are still expected to be refused.
    for (const char* name : {"a.bmp", "B.JPG", "c.pcx", "d.jpeg", "e.ico", "notes.txt", "f.jpe", "g.dib", "noext"})
        folder.WriteFile(name, {1, 2, 3});
    // A folder whose name ends in .bmp shows that a reader's extension alone does not make an
    // argument openable.
    fs::create_directory(folder.path() / "pics.bmp");
    // This link resolves to a real file and is expected to open under the link's own name, not its
    // target's.
    fs::create_symlink(folder.path() / "a.bmp", folder.path() / "link.bmp");
    // The target is never written, so this link counts as a missing file.
    fs::create_symlink(folder.path() / "gone.bmp", folder.path() / "dangling.bmp");

    // The working folder is shared by the whole process. The checks below use EXPECT, which does
    // not return early, so the restore at the end is reached.
    const fs::path saved = fs::current_path();
    fs::current_path(folder.path());
    struct Case {
        std::string argument;
        std::optional<std::string> opened;
    };
    // B.JPG is expected to open, so the extension test ignores case, while .jpe and .dib are not
    // among the accepted extensions.
    const Case cases[] = {
        {folder / "a.bmp", folder / "a.bmp"},
        // Relative names and dots become the full name a drop would give.
        {"a.bmp", folder / "a.bmp"},
        {"./sub/../B.JPG", std::nullopt}, // sub/ does not exist: no such file
        {"./B.JPG", folder / "B.JPG"},
        {"c.pcx", folder / "c.pcx"},
        {"d.jpeg", folder / "d.jpeg"},
        {"e.ico", folder / "e.ico"},
        {"link.bmp", folder / "link.bmp"},
        {"notes.txt", std::nullopt},
        {"f.jpe", std::nullopt},
        {"g.dib", std::nullopt},
        {"noext", std::nullopt},
        {"pics.bmp", std::nullopt},
        {"missing.bmp", std::nullopt},
        {"dangling.bmp", std::nullopt},
        {"", std::nullopt},
        {"/ih2", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(app::CommandLinePicture(c.argument), c.opened) << c.argument;
    fs::current_path(saved);
}

TEST(StartFolder, MovesToTheHomeFolderOnlyWhenTheProgramsFolderIsNotWritable)
{
    qvtest::TempFolder folder("qv-start-folder");
    // Folder strings carry a trailing slash. A home given without one gets it added
    // ("/home/someone" becomes "/home/someone/"), while "/" stays "/".
    const std::string writable = folder.path().string() + "/";
    // A folder that was never created is treated like one that cannot be written, so the home
    // folder replaces it.
    const std::string missing = folder / "gone/";
    struct Case {
        std::string programFolder;
        std::string home;
        std::string start;
    };
    const Case cases[] = {
        {writable, "/home/someone", writable},
        {missing, "/home/someone", "/home/someone/"},
        {missing, "/home/someone/", "/home/someone/"},
        {missing, "/", "/"},
        // No home folder known: the program's folder stays.
        {missing, "", missing},
    };
    for (const Case& c : cases)
        EXPECT_EQ(app::StartFolder(c.programFolder, c.home), c.start) << c.programFolder << " " << c.home;

    const fs::path readOnly = folder.path() / "read-only";
    fs::create_directory(readOnly);
    // With owner read and execute only, an ordinary user can list the folder but cannot create
    // entries in it.
    fs::permissions(readOnly, fs::perms::owner_read | fs::perms::owner_exec);
    const std::string readOnlyFolder = readOnly.string() + "/";
    // Permission bits do not stop the superuser, so under root this folder still counts as
    // writable.
    if (geteuid() == 0) {
        // Root may write into it: the rule keeps it, as it keeps root's own program folder.
        EXPECT_EQ(app::StartFolder(readOnlyFolder, "/root"), readOnlyFolder);
    } else {
        EXPECT_EQ(app::StartFolder(readOnlyFolder, "/home/someone"), "/home/someone/");
    }
}

class DesktopStart : public guitest::MainScheme {
protected:
    // A fresh temporary folder for each test, next to the scheme that the base fixture builds.
    qvtest::TempFolder folder{"qv-desktop-start"};
};

TEST_F(DesktopStart, APictureNamedOnTheCommandLineIsShownNamedAndCaptured)
{
    const std::string path = folder / "wide.bmp";
    // A 200 x 100 bitmap filled with one colour, so any pixel inside the scaled picture must show
    // that colour.
    guitest::WriteBytes(path, testsupport::bmp24(200, 100, [](int, int) { return kRed; }));

    // The path is passed as if it were the command-line argument; nullptr means no argument was
    // given.
    app::FinishStart(*scheme, &path);

    // The name field gets the file's base name with its extension dropped.
    EXPECT_EQ(Text(*scheme->NameEdit), "wide");
    EXPECT_EQ(scheme->PreviewImage->Picture().Width(), 200);
    // The capture completes only while the event loop runs, so the test waits for it. Scaling 200
    // x 100 to a width of 128 gives a height of 64, so row 64 falls inside the picture and row 10
    // does not.
    ASSERT_TRUE(guitest::RunUntil([this] { return KeptCaptureSize() == std::pair{128, 128}; }));
    const auto pixels = PreviewPixels();
    EXPECT_EQ(pixels[64][64], kRed);
    EXPECT_EQ(pixels[10][64], 0xFFFFFFu); // above the 128 x 64 picture
}

TEST_F(DesktopStart, AnArgumentThatIsNoPictureChangesNothing)
{
    const std::string notes = folder.WriteFile("notes.txt", {'h', 'i'});
    const std::string folderBefore = Text(*scheme->FolderEdit);
    // Three kinds of refused argument: an existing non-picture file, a picture name that does not
    // exist, and a folder.
    for (const std::string& argument : std::vector<std::string>{notes, folder / "missing.bmp", folder.path().string()}) {
        app::FinishStart(*scheme, &argument);
        EXPECT_EQ(Text(*scheme->NameEdit), "имя файла") << argument;
        // No capture is started for a refused argument.
        EXPECT_FALSE(scheme->CaptureTimer->IsRunning()) << argument;
    }
    // The tests' own folder is writable, so the folder field keeps it.
    EXPECT_EQ(Text(*scheme->FolderEdit), folderBefore);
    EXPECT_EQ(scheme->CaptureStore->Kept(), nullptr);
}

TEST_F(DesktopStart, AFolderFieldTheUserCannotWriteIntoMovesToTheHomeFolder)
{
    const char* previous = std::getenv("HOME");
    // HOME is saved, including whether it was set at all, because the variable is process-wide and
    // is put back at the end.
    const std::optional<std::string> savedHome = previous != nullptr ? std::optional<std::string>(previous) : std::nullopt;
    const std::string home = folder.path().string();
    ::setenv("HOME", home.c_str(), 1);
    // Points the folder field at a folder that does not exist, so finishing the start must replace
    // it with $HOME plus a slash.
    static_cast<QLineEdit*>(scheme->FolderEdit->Control())->setText(elements::ToQString(folder / "gone/"));

    app::FinishStart(*scheme, nullptr);
    EXPECT_EQ(Text(*scheme->FolderEdit), home + "/");

    if (savedHome)
        ::setenv("HOME", savedHome->c_str(), 1);
    else
        ::unsetenv("HOME");
}

} // namespace
