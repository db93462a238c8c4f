// Reasons joined to their context so that the whole reads as one sentence.

#include "platform/diagnostic.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace {

// Explained joins context and reason with ": " and lowers the reason's first letter, but a reason
// that opens with two capitals, such as "JPEG" or "DIB", is kept as written. A one-letter "A" is
// still lowered. An empty reason leaves the context alone, with no colon.
TEST(Diagnostic, TheReasonReadsOnInLowerCase)
{
    struct Case {
        const char* context;
        const char* reason;
        const char* text;
    };
    const Case cases[] = {
        {"cannot be read as a BMP picture", "File too short", "cannot be read as a BMP picture: file too short"},
        {"cannot write x.ico", "cannot create a file", "cannot write x.ico: cannot create a file"},
        {"cannot be read", "JPEG data ends early", "cannot be read: JPEG data ends early"},
        {"cannot be read", "DIB section", "cannot be read: DIB section"},
        {"cannot be read", "A", "cannot be read: a"},
        {"the picture cannot be drawn", "", "the picture cannot be drawn"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::Explained(c.context, c.reason), c.text) << c.reason;
}

TEST(Diagnostic, AFileThatCannotBeOpenedGivesTheSystemsReason)
{
    // The errno value picks the reason, which reads on in lower case after the fixed context, just
    // as in the test above.
    EXPECT_EQ(platform::CannotOpenDiagnostic(ENOENT), "Cannot open the file: no such file or directory");
    EXPECT_EQ(platform::CannotOpenDiagnostic(EACCES), "Cannot open the file: permission denied");
}

} // namespace
