// THIFormatStr: placeholders, escapes, and what is left alone.

#include "elements/format_str.h"
#include "tests/elements/harness/scheme_harness.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using elements::TData;
using schemetest::SchemeHarness;

// argCount is the number of Arg links the element has. skipInserted controls whether inserted text
// is scanned again for placeholders.
struct FormatCase {
    const char* name;
    std::string pattern;
    int argCount;
    bool skipInserted;
    // What Arg1, Arg2, … answer; unset or missing: the link is not connected.
    std::vector<std::optional<TData>> answers;
    TData incoming;
    std::string expected;
};

// The formatted text, which THIFormatStr sends exactly once per doFormat.
std::string Format(const FormatCase& c)
{
    SchemeHarness h;
    // ArgCount is fixed when the element is made, so it is passed to Add rather than set
    // afterwards.
    auto& format = h.Add<elements::THIFormatStr>(c.argCount);
    format.Pattern = c.pattern;
    format.SkipInserted = c.skipInserted;
    // Answer i is connected to Arg(i + 1). A missing or unset answer leaves that link unconnected,
    // so its placeholder takes the incoming value or nothing.
    for (std::size_t i = 0; i < c.answers.size(); ++i) {
        if (c.answers[i]) {
            h.Connect(format, elements::NumberedName("Arg", i + 1), h.Answer(*c.answers[i]), "Value");
        }
    }
    auto& probe = h.Probe("formatted");
    h.Connect(format, "onFormatted", probe, "doIn");
    h.Start();
    h.Send(format, "doFormat", c.incoming);
    // Checks the one-send-per-doFormat rule; on a failure the marker text below makes the mismatch
    // visible.
    EXPECT_EQ(probe.Received.size(), 1u);
    return probe.Received.empty() ? std::string("<nothing sent>") : probe.Received[0].Value.TextValue;
}

TEST(FormatStr, FillsPlaceholdersAndLeavesTheRestAlone)
{
    const auto text = [](const char* s) { return std::optional<TData>(TData::Text(s)); };
    const std::optional<TData> unconnected;
    // Worked cases: in "%65537" the number wraps to 65537 - 65536 = 1, so it reads as %1 and takes
    // "a". In "%12", 12 is above ArgCount 1, so it stays. In "%2 %1" the first placeholder met
    // takes the incoming value, giving "a ".
    const std::vector<FormatCase> cases = {
        {"save path: folder incoming, name from Arg2", "%1/%2.ico", 2, true, {unconnected, text("cat")},
         TData::Text("/icons"), "/icons/cat.ico"},
        {"the incoming value fills only the first unconnected placeholder", "%1-%2", 2, true, {},
         TData::Text("a"), "a-"},
        {"a placeholder at the very end", " иконка %1 х %2", 2, true, {text("48")}, TData::Text("48"),
         " иконка 48 х 48"},
        {"an integer argument", "size %1", 1, true, {std::optional<TData>(TData::Int(128))}, TData(), "size 128"},
        {"placeholders are read in the order they occur", "%2 %1", 2, true, {}, TData::Text("a"), "a "},
        {"the same placeholder twice", "%1%1", 1, true, {}, TData::Text("a"), "a"},
        {"%% becomes %", "100%%", 1, true, {}, TData(), "100%"},
        {"an escaped % does not start a placeholder", "%%1", 1, true, {}, TData::Text("a"), "%1"},
        {"without arguments nothing is scanned", "100%% %1", 0, true, {}, TData::Text("a"), "100%% %1"},
        {"%0 stays", "%0", 2, true, {}, TData::Text("a"), "%0"},
        {"a number above ArgCount stays", "%3", 2, true, {}, TData::Text("a"), "%3"},
        {"all its digits make the number", "%12", 1, true, {}, TData::Text("a"), "%12"},
        {"leading zeros", "%01", 1, true, {}, TData::Text("a"), "a"},
        {"the number wraps at 16 bits", "%65537", 1, true, {}, TData::Text("a"), "a"},
        {"a lone final %", "50%", 1, true, {}, TData::Text("a"), "50%"},
        {"only a %", "%", 1, true, {}, TData::Text("a"), "%"},
        {"% before a letter stays", "%x%1", 1, true, {}, TData::Text("a"), "%xa"},
        {"skipped: an inserted placeholder stays", "<%1>", 1, true, {}, TData::Text("%1"), "<%1>"},
        {"rescanned: the inserted placeholder is filled again", "<%1>", 1, false, {}, TData::Text("%1"), "<>"},
        {"skipped: an answer naming another argument", "%1", 2, true, {text("<%2>"), text("B")}, TData(),
         "<%2>"},
        {"rescanned: an answer naming another argument", "%1", 2, false, {text("<%2>"), text("B")}, TData(),
         "<B>"},
    };
    // SCOPED_TRACE adds the case name to any failure inside Format as well.
    for (const FormatCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Format(c), c.expected);
    }
}

} // namespace
