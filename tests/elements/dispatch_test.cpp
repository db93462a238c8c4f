// Dispatch along links: the dispatch switch, start hooks, passing values on
// without nesting, and connecting points by name.

#include "elements/data_elements.h"
#include "elements/format_str.h"
#include "elements/hub.h"
#include "tests/elements/harness/scheme_harness.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using ::testing::ElementsAre;
using elements::TData;
using elements::TSchemeState;
using schemetest::SchemeHarness;

TEST(Dispatch, NothingTravelsWhileDispatchIsOff)
{
    // The harness is not started yet, so dispatch is off.
    SchemeHarness h;
    auto& probe = h.Probe("probe");
    auto& answer = h.Answer(TData::Text("answer"));

    h.Send(probe, "doIn", TData::Text("before start"));
    // While dispatch is off, Ask returns none without calling the answer, so TimesAsked stays 0.
    EXPECT_TRUE(h.Ask(answer, "Value").IsNone());
    EXPECT_EQ(answer.TimesAsked, 0);

    h.Start();
    h.Send(probe, "doIn", TData::Text("running"));
    EXPECT_EQ(h.Ask(answer, "Value").TextValue, "answer");

    // After Stop the behaviour matches the time before Start.
    h.Stop();
    h.Send(probe, "doIn", TData::Text("after stop"));
    EXPECT_TRUE(h.Ask(answer, "Value").IsNone());

    // Only the value sent while running reaches the log, and the answer was asked exactly once.
    EXPECT_THAT(h.Log(), ElementsAre(R"(probe: text "running")"));
    EXPECT_EQ(answer.TimesAsked, 1);
}

TEST(Dispatch, UnconnectedLinksDoNothing)
{
    SchemeHarness h;
    h.Start();
    TData value = TData::Text("kept");
    // A default TEventLink is unconnected. Sending to it leaves the value as it was, and asking it
    // returns none.
    elements::SendToLink(elements::TEventLink{}, value);
    EXPECT_EQ(value.TextValue, "kept");
    EXPECT_TRUE(elements::Ask(elements::TEventLink{}).IsNone());
}

// Registers a start hook when constructed, like the main window and the drop receiver.
class THookElement final : public elements::TElement {
public:
    explicit THookElement(std::string label, std::vector<std::string>& ran) : label_(std::move(label)), ran_(&ran)
    {
        // Only the static function and the element are recorded; the hook runs when the scheme
        // starts.
        TSchemeState::Instance().AddStartHook(&THookElement::Hook, *this);
    }

    const char* ClassName() const override { return "THookElement"; }
    std::vector<elements::TPoint> Points() override { return {elements::OutputPoint("onStart", onStart)}; }

    elements::TEventLink onStart;

private:
    static void Hook(elements::TElement& element)
    {
        // The constructor registers Hook only with a THookElement, so the cast matches the element
        // the state passes back.
        auto& self = static_cast<THookElement&>(element);
        self.ran_->push_back(self.label_);
        // Dispatch is on while hooks run, so this text reaches the probe connected to onStart.
        elements::SendText(self.onStart, self.label_);
    }

    std::string label_;
    std::vector<std::string>* ran_;
};

TEST(StartHooks, RunOnceInRegistrationOrderWithDispatchOn)
{
    SchemeHarness h;
    std::vector<std::string> ran;
    auto& window = h.Add<THookElement>("window", ran);
    auto& drop = h.Add<THookElement>("drop", ran);
    auto& probe = h.Probe("started");
    h.Connect(window, "onStart", probe, "doIn");
    h.Connect(drop, "onStart", probe, "doIn");
    // Construction only registers the hook; running it waits for Start.
    EXPECT_TRUE(ran.empty()) << "hooks wait for the start";

    h.Start();
    EXPECT_THAT(ran, ElementsAre("window", "drop"));
    EXPECT_THAT(h.Log(), ElementsAre(R"(started: text "window")", R"(started: text "drop")"));

    // Hooks are used up by the first start, so a second Start runs none of them.
    h.Start();
    EXPECT_THAT(ran, ElementsAre("window", "drop")) << "a second start runs no hook again";
}

TEST(StartHooks, AHookOfAnElementDestroyedBeforeTheStartDoesNotRun)
{
    SchemeHarness h;
    std::vector<std::string> ran;
    h.Add<THookElement>("kept", ran);
    { THookElement gone("gone", ran); }
    h.Start();
    EXPECT_THAT(ran, ElementsAre("kept"));
    EXPECT_EQ(TSchemeState::Instance().PendingStartHooks(), 0u);
}

// Where a probe's call runs: the frame address when the value arrived.
const char* FrameOfTheCall()
{
    // The GCC/Clang builtin returns the current frame's address. Comparing it with the test body's
    // frame measures how deep the stack was when the value arrived.
    return static_cast<const char*>(__builtin_frame_address(0));
}

TEST(ForwardValue, ALongChainDeliversInNestedOrderWithoutGrowingTheStack)
{
    // hub.onOut1 → memory → data sender → memory → … (100 000 elements) → end;
    // hub.onOut2 → after. Nested calls would reach "end" before "after", and
    // would need a stack frame per element.
    constexpr int kChain = 100000;
    SchemeHarness h;
    // The hub has two outputs. The chain hangs off onOut1 and "after" off onOut2, so the log order
    // shows whether the whole chain finished before the hub's second output fired.
    auto& hub = h.Add<elements::THIHub>(2);
    std::vector<elements::THIMemory*> memories;
    elements::TElement* previous = &hub;
    const char* previousOutput = "onOut1";
    for (int i = 0; i < kChain; ++i) {
        // Memories and senders alternate, 50 000 of each, so the last link is from a sender's
        // onSent.
        if (i % 2 == 0) {
            auto& memory = h.Add<elements::THIMemory>();
            h.Connect(*previous, previousOutput, memory, "doStore");
            memories.push_back(&memory);
            previous = &memory;
            previousOutput = "onStored";
        } else {
            auto& sender = h.Add<elements::THIDoData>();
            sender.FixedValue = TData::Text("x"); // the value the chain carries anyway
            h.Connect(*previous, previousOutput, sender, "doSend");
            previous = &sender;
            previousOutput = "onSent";
        }
    }
    auto& end = h.Probe("end");
    auto& after = h.Probe("after");
    h.Connect(*previous, previousOutput, end, "doIn");
    h.Connect(hub, "onOut2", after, "doIn");

    const char* sendFrame = FrameOfTheCall();
    const char* endFrame = nullptr;
    bool everyMemoryStoredFirst = false;
    // This runs when "end" receives the value. It records the stack position and whether the last
    // memory had already stored "x" at that moment.
    end.OnReceive = [&](TData&) {
        endFrame = FrameOfTheCall();
        everyMemoryStoredFirst = memories.back()->Value().TextValue == "x";
    };
    h.Start();
    h.Send(hub, "doIn", TData::Text("x"));

    EXPECT_THAT(h.Log(), ElementsAre(R"(end: text "x")", R"(after: text "x")"));
    EXPECT_TRUE(everyMemoryStoredFirst);
    EXPECT_EQ(memories.front()->Value().TextValue, "x");
    ASSERT_NE(endFrame, nullptr);
    // Pointers are compared either way round, so the check does not depend on which way the stack
    // grows. A 64 KiB limit is far less than 100 000 nested frames would take.
    const auto depth = sendFrame > endFrame ? sendFrame - endFrame : endFrame - sendFrame;
    EXPECT_LT(depth, 64 * 1024) << "the chain nested its calls";
}

TEST(ForwardValue, TheForwardMarkNeverReachesAReceiver)
{
    SchemeHarness h;
    auto& first = h.Add<elements::THIMemory>();
    auto& second = h.Add<elements::THIMemory>();
    auto& probe = h.Probe("probe");
    h.Connect(first, "onStored", second, "doStore");
    h.Connect(second, "onStored", probe, "doIn");
    h.Start();

    TData value = TData::Int(7);
    // The value goes straight to first.doStore; second and the probe receive it through the links.
    elements::SendToLink(elements::LinkTo(first, "doStore"), value);
    ASSERT_EQ(probe.Received.size(), 1u);
    EXPECT_EQ(probe.Received[0].Value.Tag, elements::vkInteger);
    EXPECT_EQ(second.Value().Tag, elements::vkInteger);
    // ForwardFlag is a bit in Tag. Receivers see a plain vkInteger, and the caller's own value
    // does not keep the mark.
    EXPECT_EQ(value.Tag & elements::ForwardFlag, 0) << "the sender's record is left unmarked";
}

TEST(Connect, JoinsOutputsToInputsAndDataLinksToValuesByName)
{
    SchemeHarness h;
    auto& hub = h.Add<elements::THIHub>(3);
    auto& format = h.Add<elements::THIFormatStr>(2);
    auto& memory = h.Add<elements::THIMemory>();
    auto& probe = h.Probe("probe");

    // Point names count from 1, so onOut3 is onOut[2]; the last argument is kept as the link's
    // Index.
    elements::Connect(hub, "onOut3", probe, "doIn", 4);
    // A data link joins an argument to an offered value: Arg2 is Arg[1], and it now reads memory's
    // Value.
    elements::Connect(format, "Arg2", memory, "Value");
    EXPECT_TRUE(hub.onOut[2].IsConnected());
    EXPECT_EQ(hub.onOut[2].Target, &probe);
    EXPECT_EQ(hub.onOut[2].Index, 4);
    EXPECT_EQ(format.Arg[1].Target, &memory);

    struct Case {
        const char* name;
        elements::TElement* from;
        const char* fromPoint;
        elements::TElement* to;
        const char* toPoint;
    };
    // Each of these has to throw std::invalid_argument instead of making a link.
    const std::vector<Case> wrong = {
        {"outputs count from 1", &hub, "onOut0", &probe, "doIn"},
        {"past the last output", &hub, "onOut4", &probe, "doIn"},
        {"past the last argument", &format, "Arg3", &memory, "Value"},
        {"unknown input", &hub, "onOut1", &memory, "doLoad"},
        {"output to an offered value", &hub, "onOut1", &memory, "Value"},
        {"data link to an input", &format, "Arg1", &memory, "doStore"},
        {"from an input", &memory, "doStore", &probe, "doIn"},
        {"output to an output", &hub, "onOut1", &memory, "onStored"},
    };
    for (const Case& c : wrong) {
        SCOPED_TRACE(c.name);
        EXPECT_THROW(elements::Connect(*c.from, c.fromPoint, *c.to, c.toPoint), std::invalid_argument);
    }
    try {
        // The error message names the class and the point it could not find.
        elements::Connect(hub, "onOut1", memory, "doLoad");
        ADD_FAILURE() << "no exception";
    } catch (const std::invalid_argument& error) {
        EXPECT_THAT(error.what(), ::testing::HasSubstr("THIMemory.doLoad"));
    }
}

} // namespace
