/*
 * Runs an owned QTimer whose timeouts call Tick; DoStart and SetTickLimit load the counter that
 * Tick counts down, and onStopped follows the onTick that brings it to zero.
 */
#include "elements/timer.h"

#include <QObject>
#include <QTimer>

namespace elements {

THITimer::THITimer() : timer_(std::make_unique<QTimer>())
{
    timer_->setTimerType(Qt::PreciseTimer);
    timer_->setInterval(1000);
    QObject::connect(timer_.get(), &QTimer::timeout, [this] { Tick(); });
}

THITimer::~THITimer() = default;

void THITimer::DoStart(TData& /*value*/)
{
    counter_ = tickLimit_;
    if (!timer_->isActive()) {
        timer_->start();
    }
}

void THITimer::SetInterval(int milliseconds)
{
    // Negative intervals are clamped to 0.
    timer_->setInterval(milliseconds > 0 ? milliseconds : 0);
}

int THITimer::Interval() const
{
    return timer_->interval();
}

void THITimer::SetStartEnabled(bool enabled)
{
    if (!enabled) {
        timer_->stop();
    } else if (!timer_->isActive()) {
        timer_->start();
    }
}

void THITimer::SetTickLimit(int limit)
{
    tickLimit_ = limit;
    counter_ = limit;
}

bool THITimer::IsRunning() const
{
    return timer_->isActive();
}

void THITimer::Tick()
{
    // With a limit of 3 the counter goes 2, 1, 0, and the timer stops after the third onTick; a
    // limit of 0 or below never reaches 0 here, so the ticks go on.
    if (counter_ >= 0) {
        --counter_;
    }
    SendNone(onTick);
    if (counter_ == 0) {
        timer_->stop();
        SendNone(onStopped);
    }
}

std::vector<TPoint> THITimer::Points()
{
    return {InputPoint("doStart", Route<&THITimer::DoStart>), OutputPoint("onTick", onTick),
            OutputPoint("onStopped", onStopped)};
}

} // namespace elements
