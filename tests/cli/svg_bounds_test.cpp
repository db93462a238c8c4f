// Documents made to exhaust an SVG reader (entities that expand a
// billionfold, nesting deeper than any drawing, references that multiply,
// a blur as wide as the sky, a size past any screen) either convert or fail
// with their one line, within an address-space limit the converter runs
// under; CTest's time limit on the suite bounds their time.

#include "tests/cli/program_run.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

// The converter's address space, in KiB: ten times what a 256-pixel icon of any of them needs.
constexpr int kAddressSpaceKiB = 1 << 20;

#if defined(__SANITIZE_ADDRESS__)
// AddressSanitizer maps terabytes of shadow memory: no address-space limit fits it.
constexpr bool kCanLimitAddressSpace = false;
#else
constexpr bool kCanLimitAddressSpace = true;
#endif

std::string Repeated(const std::string& text, int times)
{
    std::string all;
    for (int i = 0; i < times; ++i)
        all += text;
    return all;
}

std::string EntityBomb()
{
    std::string document = "<?xml version=\"1.0\"?>\n<!DOCTYPE svg [\n<!ENTITY e0 \"lol\">\n";
    for (int i = 1; i < 10; ++i)
        document += "<!ENTITY e" + std::to_string(i) + " \"" + Repeated("&e" + std::to_string(i - 1) + ";", 10) +
                    "\">\n";
    return document + "]>\n<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10\" height=\"10\"><text>&e9;</text></svg>\n";
}

std::string DeepNesting()
{
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10\" height=\"10\">" + Repeated("<g>", 100000) +
           "<rect width=\"5\" height=\"5\"/>" + Repeated("</g>", 100000) + "</svg>";
}

// Each group uses the one before it four times: 4^19 rectangles if drawn.
std::string MultiplyingReferences()
{
    std::string document = "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
                           "width=\"10\" height=\"10\"><defs><rect id=\"r0\" width=\"1\" height=\"1\"/>";
    for (int i = 1; i < 20; ++i)
        document += "<g id=\"r" + std::to_string(i) + "\">" +
                    Repeated("<use xlink:href=\"#r" + std::to_string(i - 1) + "\"/>", 4) + "</g>";
    return document + "</defs><use xlink:href=\"#r19\"/></svg>";
}

TEST(SvgBounds, HostileDocumentsConvertOrFailInOneLine)
{
    const qvtest::TempFolder folder("qv-svg-bounds");
    const struct {
        const char* name;
        std::string document;
    } cases[] = {
        {"entities.svg", EntityBomb()},
        {"nesting.svg", DeepNesting()},
        {"references.svg", MultiplyingReferences()},
        {"blur.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10\" height=\"10\"><filter id=\"f\" x=\"-1e6\" "
                     "y=\"-1e6\" width=\"2e6\" height=\"2e6\"><feGaussianBlur stdDeviation=\"1e9\"/></filter><rect "
                     "width=\"5\" height=\"5\" filter=\"url(#f)\"/></svg>"},
        {"vast.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"1e30\" height=\"3e29\"><circle cx=\"5e29\" "
                     "cy=\"1.5e29\" r=\"1e29\"/></svg>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = folder.WriteFile(c.name, std::vector<std::uint8_t>(c.document.begin(), c.document.end()));
        const std::string err = folder / "err.txt";
        const std::string limit = kCanLimitAddressSpace ? "ulimit -v " + std::to_string(kAddressSpaceKiB) + " && " : "";
        const int status = std::system(("bash -c '" + limit + "exec \"$0\" -q -s 16 -s 256 -o \"$1\" \"$2\" 2>\"$3\"' '" +
                                        QV_CONVERT_PROGRAM + "' '" + (folder / "out.ico") + "' '" + path + "' '" + err +
                                        "'")
                                           .c_str());
        ASSERT_TRUE(WIFEXITED(status)) << "the converter was stopped by signal " << WTERMSIG(status);
        const int exitCode = WEXITSTATUS(status);
        std::ifstream stream(err);
        std::vector<std::string> lines;
        for (std::string line; std::getline(stream, line);)
            lines.push_back(line);
        if (exitCode == 0) {
            EXPECT_TRUE(lines.empty()) << lines.front();
            continue;
        }
        EXPECT_EQ(exitCode, 1);
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_EQ(lines.front().rfind("qvtarvel-convert: " + path + ": ", 0), 0u) << lines.front();
        EXPECT_EQ(lines.back(), "1 of 1 pictures failed");
    }
}

} // namespace
