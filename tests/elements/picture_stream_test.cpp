// The picture loader: which names reach a reader, and what is sent on.

#include "elements/picture_stream.h"
#include "picture/picture_formats.h"
#include "picture/picture_loader.h"
#include "platform/gdi_types.h"
#include "tests/elements/harness/scheme_harness.h"
#include "tests/support/bmp_fixtures.h"
#include "tests/support/special_files.h"
#include "tests/support/temp_folder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using elements::TData;
using platform::RGB;
using schemetest::SchemeHarness;
using qvtest::TempFolder;
using testsupport::Bytes;

// Red then blue, one row.
Bytes RedBlueBmp()
{
    // Small enough for the probe to snapshot both pixels, so tests can check that red and then
    // blue arrived in order.
    return testsupport::bmp24(2, 1, [](int x, int) { return x == 0 ? RGB(255, 0, 0) : RGB(0, 0, 255); });
}

// The first bytes of a JFIF file.
const Bytes kJpegBytes = {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10, 'J', 'F', 'I', 'F', 0x00, 0x01,
                          0x01, 0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00, 0xFF, 0xD9};

// A loader whose onLoad goes to the probe "loaded".
struct LoaderScheme {
    // Members are initialized in declaration order with h first, which is what lets loader and
    // loaded be taken from the harness here; declaring h after them would use it before it exists.
    LoaderScheme() : loader(h.Add<elements::THIPictureStream>()), loaded(h.Probe("loaded"))
    {
        h.Connect(loader, "onLoad", loaded, "doIn");
        // Dispatch is already on when a test calls Load.
        h.Start();
    }

    // Returns the whole log, so an empty result means the loader sent no value at all.
    std::vector<std::string> Load(const std::string& name)
    {
        h.Send(loader, "doLoad", TData::Text(name));
        return h.Log();
    }

    SchemeHarness h;
    elements::THIPictureStream& loader;
    schemetest::TProbe& loaded;
};

class PictureStream : public ::testing::Test {
protected:
    // These give a folder with a dot in its name and a folder named like a bitmap. They let the
    // tests check that a dot in a folder name is not taken as the extension and that a folder is
    // not read as a picture.
    PictureStream()
    {
        std::filesystem::create_directory(temp / "pics.old");
        std::filesystem::create_directory(temp / "x.bmp");
    }

    TempFolder temp;
};

TEST_F(PictureStream, NamesEndingInBmpInAnyCaseLoadTheBmpReader)
{
    // Each name gets a fresh scheme, so the log holds only that name's result. The mixed-case and
    // non-Latin names check case-insensitive matching and opening of non-ASCII paths.
    for (const char* name : {"a.bmp", "b.BMP", "c.Bmp", "pics.old/d.bmp", "фото.bmp"}) {
        SCOPED_TRACE(name);
        LoaderScheme s;
        // The probe snapshot confirms both the size and the pixel order, not just that something
        // arrived.
        EXPECT_THAT(s.Load(temp.WriteFile(name, RedBlueBmp())), ElementsAre("loaded: bitmap 2x1"));
        ASSERT_EQ(s.loaded.Received.size(), 1u);
        ASSERT_TRUE(s.loaded.Received[0].Bitmap);
        EXPECT_THAT(s.loaded.Received[0].Bitmap->Pixels, ElementsAre(RGB(255, 0, 0), RGB(0, 0, 255)));
    }
}

TEST_F(PictureStream, OtherNamesSendNothing)
{
    struct Case {
        const char* why;
        std::string name;
    };
    // The path-only cases never create a file. If this loop hangs rather than fails, one of the
    // special-file cases was opened.
    const std::vector<Case> cases = {
        {"the dialog offers .jpe but no reader takes it", temp.WriteFile("d.jpe", kJpegBytes)},
        {"an unknown extension", temp.WriteFile("e.gif", RedBlueBmp())},
        {"the only dot is in a folder name", temp.WriteFile("pics.old/photo", RedBlueBmp())},
        {"no dot at all", temp.WriteFile("photo", RedBlueBmp())},
        {"the extension is compared whole", temp.WriteFile("f.bmpx", RedBlueBmp())},
        {"a folder named like a picture", temp / "x.bmp"},
        {"a missing file", temp / "missing.bmp"},
        {"an empty name", ""},
        // Opening these to read could block the window for good.
        {"a FIFO named like a picture", qvtest::MakeFifo(temp / "fifo.bmp")},
        {"a FIFO named like a JPEG", qvtest::MakeFifo(temp / "fifo.jpg")},
        {"a socket named like an icon", qvtest::MakeSocket(temp / "socket.ico")},
        {"a device", qvtest::kDevice},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        LoaderScheme s;
        EXPECT_THAT(s.Load(c.name), IsEmpty());
    }
}

// The name ends in .bmp but holds JPEG bytes, so it reaches the BMP reader, which fails. The
// loader still sends an empty bitmap, and that bitmap carries a non-empty diagnostic.
TEST_F(PictureStream, AFailedReadSendsAnEmptyBitmapWithItsReason)
{
    LoaderScheme s;
    EXPECT_THAT(s.Load(temp.WriteFile("really-a.jpeg.bmp", kJpegBytes)), ElementsAre("loaded: bitmap empty"));
    ASSERT_TRUE(s.loaded.Received[0].Bitmap);
    EXPECT_FALSE(s.loaded.Received[0].Bitmap->Diagnostic.empty());
}

// The three pictures are 3, 4 and 2 pixels wide, so the logged size shows which name was used. A
// connected FileName link gives 3x1 even with the property and incoming name set; the property
// alone gives 4x1; with neither, the incoming name gives 2x1.
TEST_F(PictureStream, TheNameComesFromTheLinkThenThePropertyThenTheValue)
{
    const std::string linked = temp.WriteFile("linked.bmp", testsupport::bmp24(3, 1, [](int, int) { return 0u; }));
    const std::string property = temp.WriteFile("property.bmp", testsupport::bmp24(4, 1, [](int, int) { return 0u; }));
    const std::string incoming = temp.WriteFile("incoming.bmp", RedBlueBmp());

    LoaderScheme withLink;
    withLink.loader.FileName = property;
    withLink.h.Connect(withLink.loader, "FileName", withLink.h.Answer(TData::Text(linked)), "Value");
    EXPECT_THAT(withLink.Load(incoming), ElementsAre("loaded: bitmap 3x1"));

    LoaderScheme withProperty;
    withProperty.loader.FileName = property;
    EXPECT_THAT(withProperty.Load(incoming), ElementsAre("loaded: bitmap 4x1"));

    LoaderScheme withValue;
    EXPECT_THAT(withValue.Load(incoming), ElementsAre("loaded: bitmap 2x1"));
}

// Records the busy signal and writes the picture only when it begins, so a
// picture that arrives was read after Begin.
struct BusyRecorder final : elements::TBusySignal {
    // Writing the file only here means it does not exist when Load is called. A 2x1 result
    // therefore proves the read happened after Begin.
    void Begin() override
    {
        events.push_back("begin");
        if (!writeOnBegin.empty())
            temp->WriteFile(writeOnBegin, RedBlueBmp());
    }
    void End() override { events.push_back("end"); }

    std::vector<std::string> events;
    TempFolder* temp = nullptr;
    std::string writeOnBegin;
};

TEST_F(PictureStream, TheBusySignalCoversTheReadingAndEndsBeforeTheSend)
{
    LoaderScheme s;
    BusyRecorder busy;
    busy.temp = &temp;
    busy.writeOnBegin = "late.bmp";
    s.loader.Busy = &busy;
    // The callback marks the moment of delivery, so its place in events shows whether End came
    // before the send.
    s.loaded.OnReceive = [&](TData&) { busy.events.push_back("sent"); };
    EXPECT_THAT(s.Load(temp / "late.bmp"), ElementsAre("loaded: bitmap 2x1"));
    EXPECT_THAT(busy.events, ElementsAre("begin", "end", "sent"));

    // A second scheme reuses the recorder with nothing written on Begin, so the missing file sends
    // nothing; Begin and End must still both be recorded.
    LoaderScheme nothingSent;
    busy.events.clear();
    busy.writeOnBegin.clear();
    nothingSent.loader.Busy = &busy;
    EXPECT_THAT(nothingSent.Load(temp / "missing.bmp"), IsEmpty());
    EXPECT_THAT(busy.events, ElementsAre("begin", "end")) << "a name that sends nothing ends it too";
}

// Calls the loader function directly, without a scheme. A failed read still counts as Sent, with
// an empty bitmap whose diagnostic the result repeats.
TEST_F(PictureStream, LoadPictureKeepsTheReason)
{
    const picture::TPictureLoad good = picture::LoadPicture(temp.WriteFile("good.bmp", RedBlueBmp()));
    EXPECT_TRUE(good.Sent);
    ASSERT_TRUE(good.Bitmap);
    EXPECT_FALSE(good.Bitmap->IsEmpty());
    EXPECT_EQ(good.Diagnostic, "");

    const picture::TPictureLoad bad = picture::LoadPicture(temp.WriteFile("bad.bmp", kJpegBytes));
    EXPECT_TRUE(bad.Sent);
    ASSERT_TRUE(bad.Bitmap);
    EXPECT_TRUE(bad.Bitmap->IsEmpty());
    EXPECT_EQ(bad.Diagnostic, bad.Bitmap->Diagnostic());
    EXPECT_FALSE(bad.Diagnostic.empty());

    struct Case {
        std::string name;
        const char* reason;
    };
    // Each case expects no send, no bitmap, and a diagnostic that contains the given word.
    const std::vector<Case> notLoaded = {
        {temp / "x.bmp", "folder"},
        {temp.WriteFile("h.gif", RedBlueBmp()), ".gif"},
        {temp.WriteFile("h.jpe", kJpegBytes), ".jpe"},
        {qvtest::MakeFifo(temp / "fifo.pcx"), "not a regular file"},
    };
    for (const Case& c : notLoaded) {
        SCOPED_TRACE(c.name);
        const picture::TPictureLoad load = picture::LoadPicture(c.name);
        EXPECT_FALSE(load.Sent);
        EXPECT_FALSE(load.Bitmap);
        EXPECT_THAT(load.Diagnostic, HasSubstr(c.reason));
    }
    EXPECT_FALSE(picture::LoadPicture(temp / "missing.bmp").Diagnostic.empty());
}

// Every extension of the window's rows reaches a reader (a value is sent even
// for bytes no reader takes); one outside the table reaches none.
TEST_F(PictureStream, TheLoaderDispatchesEveryExtensionOfTheWindowsRows)
{
    // The rows are counted so that an empty or shrunken table fails the lower bound below instead
    // of passing without checking anything.
    int rows = 0;
    for (const picture::PictureFormat& format : picture::kPictureFormats) {
        if (!format.readByWindowLoader)
            continue;
        ++rows;
        std::string upper(format.extension);
        // Only a to z are upper-cased by hand, so the result does not depend on the locale that
        // toupper would consult.
        for (char& c : upper)
            c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
        for (const std::string& extension : {std::string(format.extension), upper}) {
            SCOPED_TRACE(extension);
            // Two bytes that no reader accepts. The test needs only that the extension reaches a
            // reader, which Sent reports even when the read fails.
            const picture::TPictureLoad load = picture::LoadPicture(temp.WriteFile("junk" + extension, {'x', 'y'}));
            EXPECT_TRUE(load.Sent) << load.Diagnostic;
        }
    }
    EXPECT_GE(rows, 5) << ".bmp .ico .pcx .jpg .jpeg at least";
    const picture::TPictureLoad gif = picture::LoadPicture(temp.WriteFile("junk.gif", {'x', 'y'}));
    EXPECT_FALSE(gif.Sent);
    EXPECT_EQ(gif.Diagnostic, "no reader takes .gif pictures");
}

// The cases show that the extension runs from the last dot anywhere in the path, even inside a
// folder name. It keeps the dot, is empty without a dot, and is only "." for a trailing dot.
TEST(PictureExtension, RunsFromTheLastDotWithAToZLowerCased)
{
    struct Case {
        const char* name;
        const char* extension;
    };
    const std::vector<Case> cases = {
        {"/pics/cat.BMP", ".bmp"},
        {"/pics/cat.JPEG", ".jpeg"},
        {"/pics/cat.tar.Gz", ".gz"},
        {"/pics.old/photo", ".old/photo"},
        {"/pics/photo", ""},
        {"/pics/cat.", "."},
        {"/pics/cat.ÀB", ".Àb"}, // bytes outside A to Z are kept
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(picture::PictureExtension(c.name), c.extension);
    }
}

} // namespace
