// The hub, the data senders and getters, the memory and the sub-scheme container.

#include "elements/data_elements.h"
#include "elements/hub.h"
#include "elements/multi_element.h"
#include "tests/elements/harness/scheme_harness.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using elements::TData;
using schemetest::SchemeHarness;

// The hub has three outputs with only the first and third connected. The first probe overwrites
// its value, yet the third still logs text "a", so each output gets its own copy; the unconnected
// second is skipped.
TEST(Hub, SendsAFreshCopyOnEveryConnectedOutputInTurn)
{
    SchemeHarness h;
    auto& hub = h.Add<elements::THIHub>(3);
    auto& first = h.Probe("out1");
    auto& third = h.Probe("out3");
    h.Connect(hub, "onOut1", first, "doIn");
    h.Connect(hub, "onOut3", third, "doIn");
    first.OnReceive = [](TData& value) { value = TData::Int(99); }; // spoils its own copy only
    h.Start();

    TData value = TData::Text("a");
    // Sent through a link on index 7 instead of h.Send so the test keeps hold of the caller's
    // value and can check afterwards that the hub left it unchanged.
    elements::SendToLink(elements::LinkTo(hub, "doIn", 7), value);

    EXPECT_THAT(h.Log(), ElementsAre(R"(out1: text "a")", R"(out3: text "a")"));
    EXPECT_EQ(value.Kind(), elements::vkText);
    EXPECT_EQ(value.TextValue, "a") << "the incoming value is left as it was";
}

// The rows set the priority. A connected Source wins even when it answers nothing, and the fixed
// value is used only when Source is unconnected. The incoming value is never sent.
TEST(DoData, SendsWhatItsSourceGivesElseItsFixedValue)
{
    struct Case {
        const char* name;
        std::optional<TData> source; // unset: Source unconnected
        TData fixed;
        TData incoming;
        const char* expected;
    };
    const std::vector<Case> cases = {
        {"connected source", TData::Text("64"), TData::Text("fixed"), TData::Text("in"), R"(sent: text "64")"},
        {"source answering nothing", TData(), TData::Text("fixed"), TData::Text("in"), "sent: none"},
        {"fixed value", std::nullopt, TData::Text("fixed"), TData::Text("in"), R"(sent: text "fixed")"},
        {"incoming value is discarded", std::nullopt, TData(), TData::Text("in"), "sent: none"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh harness for each case keeps a Source connection from one row out of the next.
        SchemeHarness h;
        auto& sender = h.Add<elements::THIDoData>();
        sender.FixedValue = c.fixed;
        if (c.source) {
            h.Connect(sender, "Source", h.Answer(*c.source), "Value");
        }
        h.Connect(sender, "onSent", h.Probe("sent"), "doIn");
        h.Start();
        h.Send(sender, "doSend", c.incoming);
        EXPECT_THAT(h.Log(), ElementsAre(c.expected));
    }
}

// The getter is asked twice with the answer changed in between, so a cached first answer would
// fail. TimesAsked of 2 confirms one request per Ask, and an unconnected getter answers none.
TEST(GetData, AnswersWithWhatItsSourceAnswersAtThatMoment)
{
    SchemeHarness h;
    auto& list = h.Answer(TData::Text("48"));
    auto& shared = h.Add<elements::THIGetData>();
    auto& unconnected = h.Add<elements::THIGetData>();
    h.Connect(shared, "Source", list, "Value");
    h.Start();

    EXPECT_EQ(h.Ask(shared, "Value").TextValue, "48");
    list.Answer = TData::Int(16);
    EXPECT_EQ(h.Ask(shared, "Value").IntValue, 16);
    EXPECT_EQ(list.TimesAsked, 2);
    EXPECT_TRUE(h.Ask(unconnected, "Value").IsNone());
}

TEST(Memory, KeepsACopyAndPassesAnotherOn)
{
    SchemeHarness h;
    auto& memory = h.Add<elements::THIMemory>();
    auto& probe = h.Probe("stored");
    h.Connect(memory, "onStored", probe, "doIn");
    // The probe spoils its own copy. The later Ask still reads 64, so the stored value and the one
    // sent on are separate.
    probe.OnReceive = [](TData& value) { value.TextValue = "spoilt"; };
    h.Start();

    EXPECT_TRUE(h.Ask(memory, "Value").IsNone()) << "a new memory holds nothing";
    h.Send(memory, "doStore", TData::Text("64"));
    EXPECT_THAT(h.Log(), ElementsAre(R"(stored: text "64")"));
    EXPECT_EQ(h.Ask(memory, "Value").TextValue, "64");

    // Changing an answer afterwards must not reach the memory.
    TData asked = h.Ask(memory, "Value");
    asked.TextValue = "changed";
    EXPECT_EQ(h.Ask(memory, "Value").TextValue, "64") << "an answer is a copy";
}

// A sub-scheme like the window tools: an edge with two inputs, a getter that
// reads value 0 of the edge, and a memory behind input 1.
struct TToolsScheme final : elements::TSubScheme {
    // Uses elements::Connect directly rather than the harness, so a wrong point name here throws
    // out of the creator instead of failing the test.
    explicit TToolsScheme(elements::THIMultiElement& container) : edge(container, 2)
    {
        elements::Connect(edge, "onIn1", memory, "doStore");
        elements::Connect(reader, "Source", edge, "Data", 0);
    }

    elements::THIEditMulti edge;
    elements::THIMemory memory;
    elements::THIGetData reader;
};

TEST(MultiElement, RoutesInputsToTheEdgeAndTheEdgeValuesToItsDataLinks)
{
    SchemeHarness h;
    // One data link: Data1 of the container, which the edge exposes as its Data value 0.
    auto& tools = h.Add<elements::THIMultiElement>(1);
    auto& window = h.Answer(TData::Int(42));
    h.Connect(tools, "Data1", window, "Value");
    TToolsScheme* inner = nullptr;
    // Capturing inner by reference is how the test reaches the sub-scheme's members. The assertion
    // below shows the creator runs during SetCreator itself.
    tools.SetCreator([&inner](elements::THIMultiElement& container) {
        auto scheme = std::make_unique<TToolsScheme>(container);
        inner = scheme.get();
        return scheme;
    });
    ASSERT_NE(inner, nullptr) << "setting the creator builds the sub-scheme at once";
    EXPECT_EQ(tools.SubScheme(), inner);
    auto& drag = h.Probe("input 0");
    // The edge is not owned by the harness, so it is connected with elements::Connect.
    elements::Connect(inner->edge, "onIn0", drag, "doIn");
    h.Start();

    // Input 1 reaches the memory and input 0 the probe. Index 2 matches neither of the edge's two
    // inputs, so nothing records it.
    h.Send(tools, "doIn", TData::Int(1), 1);
    h.Send(tools, "doIn", TData::Text("press"), 0);
    h.Send(tools, "doIn", TData::Text("no such input"), 2);

    EXPECT_EQ(inner->memory.Value().IntValue, 1);
    EXPECT_THAT(h.Log(), ElementsAre(R"(input 0: text "press")"));
    EXPECT_EQ(h.Ask(inner->reader, "Value").IntValue, 42);
    EXPECT_TRUE(h.Ask(inner->edge, "Data", 1).IsNone()) << "the container has one data link";
}

// No creator is set, so no sub-scheme exists, and the input must be dropped without a crash.
TEST(MultiElement, WithoutASubSchemeInputsGoNowhere)
{
    SchemeHarness h;
    auto& frame = h.Add<elements::THIMultiElement>(0);
    h.Start();
    h.Send(frame, "doIn", TData::Int(1), 0);
    EXPECT_EQ(frame.SubScheme(), nullptr);
    EXPECT_THAT(h.Log(), IsEmpty());
}

} // namespace
