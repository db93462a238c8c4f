// A run over several pictures as a terminal shows it: the progress line is
// rewritten in place, each failure gets a line of its own, and a summary ends a
// run with failures. The stream is replayed the way a terminal would show it
// ("\r" goes back to the start of the line, later characters overwrite earlier ones).

#include "cli/batch.h"
#include "cli/progress.h"
#include "tests/support/bmp_fixtures.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

using testing::ElementsAre;

// The lines a terminal shows after `written`, trailing blanks dropped.
std::vector<std::string> Screen(const std::string& written)
{
    std::vector<std::string> lines(1);
    std::size_t column = 0;
    for (const char c : written) {
        if (c == '\r') {
            column = 0;
        } else if (c == '\n') {
            lines.emplace_back();
            column = 0;
        } else {
            std::string& line = lines.back();
            if (line.size() <= column)
                line.resize(column + 1, ' ');
            line[column++] = c;
        }
    }
    for (std::string& line : lines)
        line.erase(line.find_last_not_of(' ') + 1);
    return lines;
}

TEST(CliProgress, ShorterLinesBlankWhatWasLongerAndClearLeavesNothing)
{
    std::ostringstream out;
    {
        cli::ProgressLine progress(out, true, 12, 0);
        progress.Show(9, "a-rather-long-name.bmp");
        progress.Show(10, "b.bmp");
        EXPECT_THAT(Screen(out.str()), ElementsAre("[10/12] b.bmp"));
        progress.Clear();
        EXPECT_THAT(Screen(out.str()), ElementsAre(""));
        progress.Show(11, "c.bmp");
    }
    EXPECT_THAT(Screen(out.str()), ElementsAre("")) << "the line is cleared when the run ends";
}

TEST(CliProgress, LinesAreCutToTheTerminalWidthOnCharacterBoundaries)
{
    std::ostringstream out;
    cli::ProgressLine progress(out, true, 2, 12);
    progress.Show(1, "abcdefghijkl.bmp");
    EXPECT_EQ(out.str(), "\r[1/2] abcde");
    out.str("");
    progress.Show(2, "aжжж"); // "[2/2] a" is 7 bytes, each ж 2: only two fit into 11
    EXPECT_EQ(out.str(), "\r[2/2] aжж");
}

TEST(CliProgress, DisabledLineWritesNothing)
{
    std::ostringstream out;
    {
        cli::ProgressLine progress(out, false, 3, 80);
        progress.Show(1, "a.bmp");
        progress.Clear();
    }
    EXPECT_EQ(out.str(), "");
}

class CliBatch : public testing::Test {
protected:
    void SetUp() override
    {
        const testsupport::Bytes picture = testsupport::bmp24(4, 2, [](int x, int) { return x ? 0x0000FFu : 0u; });
        good = temp.WriteFile("good.bmp", picture);
        // Another name: the same picture twice would be refused for its icon.
        other = temp.WriteFile("other.bmp", picture);
    }

    qvtest::TempFolder temp;
    std::string good;
    std::string other;
};

TEST_F(CliBatch, OnATerminalFailuresGetWholeLinesAndTheProgressIsClearedAtTheEnd)
{
    cli::Options options;
    options.sizes = {16};
    const std::string missing = temp / "missing.bmp";
    options.pictures = {good, missing, other};
    std::ostringstream out;
    EXPECT_EQ(cli::ConvertPictures(options, {out, true, 0}), 1);

    // Counted as pictures get done, in whatever order that is.
    EXPECT_NE(out.str().find("\r[1/3] "), std::string::npos) << out.str();
    EXPECT_NE(out.str().find("\r[3/3] "), std::string::npos) << out.str();
    EXPECT_THAT(Screen(out.str()), ElementsAre("qvtarvel-convert: " + missing + ": no such file",
                                               "1 of 3 pictures failed", ""));
}

TEST_F(CliBatch, NoProgressWhenQuietOffATerminalOrForOnePicture)
{
    const struct {
        const char* name;
        bool terminal;
        bool quiet;
        std::size_t pictures;
    } cases[] = {
        {"quiet", true, true, 2},
        {"not a terminal", false, false, 2},
        {"one picture", true, false, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        cli::Options options;
        options.sizes = {16};
        options.quiet = c.quiet;
        options.pictures.assign({good, other});
        options.pictures.resize(c.pictures);
        std::ostringstream out;
        EXPECT_EQ(cli::ConvertPictures(options, {out, c.terminal, 80}), 0);
        EXPECT_EQ(out.str(), "");
    }
}

} // namespace
