// THITimer on the Qt event loop: ticks per start, the counter, and starts
// that arrive while the timer runs.

#include "elements/timer.h"
#include "tests/elements/harness/scheme_harness.h"

#include <QElapsedTimer>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;
using ::testing::ElementsAre;
using schemetest::RunEventLoopFor;
using schemetest::RunEventLoopUntil;
using schemetest::SchemeHarness;

// A timer whose ticks and stops are logged as "tick" and "stopped".
struct TimerScheme {
    // Interval and limit are set before Start, so the timer is configured by the time dispatch
    // comes on.
    TimerScheme(int interval, int tickLimit)
        : timer(h.Add<elements::THITimer>()), ticks(h.Probe("tick")), stops(h.Probe("stopped"))
    {
        timer.SetInterval(interval);
        timer.SetTickLimit(tickLimit);
        h.Connect(timer, "onTick", ticks, "doIn");
        h.Connect(timer, "onStopped", stops, "doIn");
        h.Start();
    }

    void DoStart() { h.Send(timer, "doStart"); }

    SchemeHarness h;
    elements::THITimer& timer;
    schemetest::TProbe& ticks;
    schemetest::TProbe& stops;
};

TEST(Timer, ANewTimerIsStoppedWithASecondInterval)
{
    SchemeHarness h;
    auto& timer = h.Add<elements::THITimer>();
    EXPECT_EQ(timer.Interval(), 1000);
    EXPECT_FALSE(timer.IsRunning());
}

TEST(Timer, TickLimitOneTicksOnceThenStops)
{
    TimerScheme s(10, 1);
    s.DoStart();
    // Waiting on the stop rather than sleeping lets the test finish as soon as the limit is
    // reached. It fails only after 2 s.
    ASSERT_TRUE(RunEventLoopUntil([&] { return !s.stops.Received.empty(); }, 2s));
    RunEventLoopFor(60ms); // room for a stray second tick
    EXPECT_THAT(s.h.Log(), ElementsAre("tick: none", "stopped: none"));
    EXPECT_FALSE(s.timer.IsRunning());

    // A stopped timer started again must give the same single tick and stop.
    s.DoStart();
    ASSERT_TRUE(RunEventLoopUntil([&] { return s.stops.Received.size() == 2; }, 2s));
    EXPECT_THAT(s.h.Log(), ElementsAre("tick: none", "stopped: none", "tick: none", "stopped: none"))
        << "each start gives one tick";
}

// A zero period still honours the limit: exactly three ticks, then one stop.
TEST(Timer, IntervalZeroTicksAsOftenAsTheLoopAllows)
{
    TimerScheme s(0, 3);
    s.DoStart();
    ASSERT_TRUE(RunEventLoopUntil([&] { return !s.stops.Received.empty(); }, 2s));
    EXPECT_THAT(s.h.Log(), ElementsAre("tick: none", "tick: none", "tick: none", "stopped: none"));
}

TEST(Timer, TickLimitZeroTicksUntilStopped)
{
    // A tick limit of 0 means no limit, so five ticks arrive with no stop.
    TimerScheme s(5, 0);
    s.DoStart();
    ASSERT_TRUE(RunEventLoopUntil([&] { return s.ticks.Received.size() >= 5; }, 2s));
    EXPECT_TRUE(s.stops.Received.empty());
    EXPECT_TRUE(s.timer.IsRunning());
    EXPECT_EQ(s.timer.Counter(), -1) << "the counter goes to -1 and stays there";

    // The count is taken after disabling. It must not change over 40 ms, eight 5 ms periods.
    s.timer.SetStartEnabled(false);
    const std::size_t ticks = s.ticks.Received.size();
    RunEventLoopFor(40ms);
    EXPECT_EQ(s.ticks.Received.size(), ticks);
}

// Enabling start runs the timer at once, with no doStart sent.
TEST(Timer, StartEnabledRunsTheTimerWithoutAStart)
{
    TimerScheme s(5, 1);
    s.timer.SetStartEnabled(true);
    EXPECT_TRUE(s.timer.IsRunning());
    ASSERT_TRUE(RunEventLoopUntil([&] { return !s.stops.Received.empty(); }, 2s));
    EXPECT_THAT(s.h.Log(), ElementsAre("tick: none", "stopped: none"));
}

// With limit 2 the counter reads 1 after the first tick. The second start reloads it to 2, so
// three ticks in all come before the stop.
TEST(Timer, AStartWhileRunningReloadsTheCounter)
{
    TimerScheme s(20, 2);
    s.DoStart();
    ASSERT_TRUE(RunEventLoopUntil([&] { return s.ticks.Received.size() == 1; }, 2s));
    EXPECT_EQ(s.timer.Counter(), 1);
    s.DoStart(); // two more ticks from here
    ASSERT_TRUE(RunEventLoopUntil([&] { return !s.stops.Received.empty(); }, 2s));
    EXPECT_THAT(s.h.Log(), ElementsAre("tick: none", "tick: none", "tick: none", "stopped: none"));
}

TEST(Timer, AStartWhileRunningDoesNotPostponeTheNextTick)
{
    // Started at 0 with a 400 ms period and started again at 200 ms: the tick
    // stays near 400 ms. A restarted period would put it at 600 ms or later.
    TimerScheme s(400, 1);
    QElapsedTimer clock;
    clock.start();
    s.DoStart();
    RunEventLoopUntil([&] { return clock.elapsed() >= 200; }, 1s);
    ASSERT_TRUE(s.ticks.Received.empty());
    s.DoStart();

    qint64 tickedAt = -1;
    // Set after the second start. The first tick has been shown not to have happened yet, so this
    // records its time.
    s.ticks.OnReceive = [&](elements::TData&) { tickedAt = clock.elapsed(); };
    ASSERT_TRUE(RunEventLoopUntil([&] { return tickedAt >= 0; }, 2s));
    // 560 ms lies between the expected 400 and the 600 a restarted period would give, leaving room
    // for loop latency.
    EXPECT_LT(tickedAt, 560);
    EXPECT_THAT(s.h.Log(), ElementsAre("tick: none", "stopped: none"));
}

// The timer runs with dispatch off. Its tick and stop are dropped, yet it stops itself after its
// one tick.
TEST(Timer, ATickWhileDispatchIsOffGoesNowhere)
{
    TimerScheme s(5, 1);
    s.DoStart();
    s.h.Stop();
    RunEventLoopFor(50ms);
    EXPECT_TRUE(s.h.Log().empty());
    EXPECT_FALSE(s.timer.IsRunning()) << "the timer still counts its ticks";
}

} // namespace
