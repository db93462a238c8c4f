#pragma once
// THITimer: ticks on the event loop, a given number of times per start or
// until it is stopped.

#include "elements/element.h"

#include <memory>

class QTimer;

namespace elements {

// Points: input doStart; outputs onTick, onStopped. Needs the Qt application
// object to exist, and its event loop to run for ticks to come.
class THITimer final : public TElement {
public:
    // A new timer has an interval of 1000 ms and is stopped.
    THITimer();
    ~THITimer() override;

    // Reloads the counter from TickLimit and runs the timer. A running timer
    // keeps its period and its next tick.
    void DoStart(TData& value);

    // Milliseconds between ticks; 0 ticks as often as the event loop allows.
    void SetInterval(int milliseconds);
    int Interval() const;
    // On: the timer runs from now. Off: it stops.
    void SetStartEnabled(bool enabled);
    // Ticks per start; 0 ticks until the timer is stopped. Also sets the counter.
    void SetTickLimit(int limit);
    int TickLimit() const { return tickLimit_; }
    bool IsRunning() const;
    int Counter() const { return counter_; }

    const char* ClassName() const override { return "THITimer"; }
    std::vector<TPoint> Points() override;

    TEventLink onTick;
    TEventLink onStopped;

private:
    void Tick();

    std::unique_ptr<QTimer> timer_;
    int tickLimit_ = 0;
    int counter_ = 0;
};

} // namespace elements
