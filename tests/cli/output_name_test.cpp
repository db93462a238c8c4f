// Where each picture's icon goes: beside it, into the -d folder, or to the -o file.

#include "cli/output_name.h"

#include <gtest/gtest.h>

namespace {

TEST(CliOutputName, IconPathForEachChoice)
{
    const struct {
        const char* picture;
        const char* outputFile;
        const char* outputFolder;
        const char* icon;
    } cases[] = {
        // Beside the picture, its folder as written.
        {"photo.jpg", "", "", "photo.ico"},
        {"pics/photo.JPEG", "", "", "pics/photo.ico"},
        {"/abs/pics/a.b.bmp", "", "", "/abs/pics/a.b.ico"},   // only the last "." goes
        {"pics.old/photo", "", "", "pics.old/photo.ico"},     // a folder's "." does not count
        {"pics.old/photo.pcx", "", "", "pics.old/photo.ico"},
        {"./x.bmp", "", "", "./x.ico"},
        {"../up/x.bmp", "", "", "../up/x.ico"},
        {"name.", "", "", "name.ico"},
        {".bmp", "", "", ".ico"},                             // the name is all extension
        {"картинка.bmp", "", "", "картинка.ico"},             // UTF-8 bytes pass unchanged
        {"icon.ico", "", "", "icon.ico"},                     // refused later: it would replace itself
        // Into the -d folder, the picture's folders dropped.
        {"pics/photo.jpg", "", "out", "out/photo.ico"},
        {"pics/photo.jpg", "", "out/", "out/photo.ico"},
        {"photo.jpg", "", "/", "/photo.ico"},
        {"a/b.c/d.e.bmp", "", "x/y", "x/y/d.e.ico"},
        // The -o file as given, whatever its extension.
        {"pics/photo.jpg", "my.icon", "", "my.icon"},
        {"photo.jpg", "out/dir/x.ico", "", "out/dir/x.ico"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.picture) + " -o '" + c.outputFile + "' -d '" + c.outputFolder + "'");
        EXPECT_EQ(cli::IconPathFor(c.picture, c.outputFile, c.outputFolder), c.icon);
    }
}

} // namespace
