/*
 * Implements the test harness declared beside it. SchemeHarness owns the elements a test adds and
 * resets the process-wide TSchemeState around each scheme. TProbe records each value delivered to
 * its doIn point, both in its own Received list and as a line in the harness log. TAnswer answers
 * data-link requests with a stored value. A bitmap that arrives is copied into a snapshot during
 * the delivering call, so later assertions never touch the bitmap itself. The free functions make
 * sure a QCoreApplication exists and pump its event loop against a deadline, so synchronous tests
 * can drive timer-based elements.
 */
#include "tests/elements/harness/scheme_harness.h"

#include "picture/raster_bitmap.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <system_error>

namespace schemetest {

namespace {

// The cap is compared with Width * Height, not with each side. A 1 × 4096 strip is still read
// whole, while a 65 × 64 picture (4160 pixels) keeps only its size, emptiness and diagnostic.
constexpr int kMaxPixelsSeen = 64 * 64;
// Period of the wake timer in RunEventLoopUntil. It bounds how late a deadline or a time-based
// condition is noticed, at the cost of waking that often.
constexpr int kPollMilliseconds = 2;

// Called by the probe inside the call that carried the bitmap, while the bitmap is still valid.
// Everything the tests later check is copied out here.
TBitmapSeen See(picture::TRasterBitmap& bitmap)
{
    TBitmapSeen seen;
    seen.Width = bitmap.Width();
    seen.Height = bitmap.Height();
    seen.Empty = bitmap.IsEmpty();
    seen.Diagnostic = bitmap.Diagnostic();
    // An empty bitmap gets no pixel reads even if it reports a non-zero size. The product check
    // keeps large pictures from being copied pixel by pixel.
    if (!seen.Empty && seen.Width * seen.Height <= kMaxPixelsSeen) {
        for (int y = 0; y < seen.Height; ++y) {
            for (int x = 0; x < seen.Width; ++x) {
                seen.Pixels.push_back(bitmap.ReadPixel(x, y));
            }
        }
    }
    return seen;
}

} // namespace

// Only a bitmap value consults the snapshot. A vkBitmap value for which ValueToBitmap gave no
// bitmap has no snapshot and prints as null.
std::string Describe(const TReceived& received)
{
    const TData& value = received.Value;
    switch (value.Kind()) {
    case elements::vkNone:
        return "none";
    case elements::vkInteger:
        return "int " + std::to_string(value.IntValue);
    case elements::vkText:
        return "text \"" + value.TextValue + "\"";
    case elements::vkReal:
        // Reals go through ValueToText, so the log shows the same form the conversion tests check,
        // such as 2.5 or 128.
        return "real " + elements::ValueToText(value);
    case elements::vkBitmap:
        if (!received.Bitmap) {
            return "bitmap null";
        }
        if (received.Bitmap->Empty) {
            return "bitmap empty";
        }
        return "bitmap " + std::to_string(received.Bitmap->Width) + "x" + std::to_string(received.Bitmap->Height);
    }
    // Any tag outside the listed kinds falls out of the switch and is shown by its raw number; a
    // value tagged 5 reads "kind 5".
    return "kind " + std::to_string(value.Tag);
}

// Keeps a pointer to the harness so DoIn can append to its log. The harness must outlive the
// probe, which holds when the harness owns it through Probe or Add.
TProbe::TProbe(SchemeHarness& harness, std::string label) : harness_(&harness), label_(std::move(label)) {}

void TProbe::DoIn(TData& value, std::uint16_t index)
{
    // Copies the value as it arrived, before OnReceive gets a chance to change it.
    TReceived received{value, index, std::nullopt};
    if (picture::TRasterBitmap* bitmap = elements::ValueToBitmap(value)) {
        received.Bitmap = See(*bitmap);
    }
    // The log line is built before the record is moved into Received, because Describe still reads
    // the record's snapshot.
    harness_->log_.push_back(label_ + ": " + Describe(received));
    Received.push_back(std::move(received));
    // The callback runs after both the record and the log line exist, so a callback that rewrites
    // the value cannot alter what was recorded.
    if (OnReceive) {
        OnReceive(value);
    }
}

std::vector<elements::TPoint> TProbe::Points()
{
    // The one input point passes the link's index through to DoIn, where it is stored in the
    // record.
    return {elements::InputPoint("doIn", elements::Route<&TProbe::DoIn>)};
}

std::vector<std::string> TProbe::Texts() const
{
    std::vector<std::string> texts;
    for (const TReceived& received : Received) {
        texts.push_back(elements::ValueToText(received.Value));
    }
    return texts;
}

// Counts every request before answering, so tests can see how often a data link asked. The answer
// overwrites whatever the caller passed in.
void TAnswer::OfferValue(TData& value)
{
    ++TimesAsked;
    value = Answer;
}

std::vector<elements::TPoint> TAnswer::Points()
{
    return {elements::ValuePoint("Value", elements::Route<&TAnswer::OfferValue>)};
}

// Qt is set up before any element can be added, and the shared scheme state is reset so that
// nothing from an earlier test is still pending.
SchemeHarness::SchemeHarness()
{
    EnsureQtApplication();
    elements::TSchemeState::Instance().Reset();
}

// Dispatch is stopped before any element is destroyed, so no delivery reaches a half-destroyed
// scheme. Elements are then reset one by one in creation order, and the state is reset again for
// the next test.
SchemeHarness::~SchemeHarness()
{
    elements::TSchemeState::Instance().Stop();
    for (auto& element : elements_) {
        element.reset();
    }
    elements::TSchemeState::Instance().Reset();
}

TProbe& SchemeHarness::Probe(std::string label)
{
    return Add<TProbe>(*this, std::move(label));
}

TAnswer& SchemeHarness::Answer(TData answer)
{
    return Add<TAnswer>(std::move(answer));
}

void SchemeHarness::Connect(TElement& from, std::string_view fromPoint, TElement& to, std::string_view toPoint,
                            std::uint16_t index)
{
    // Turning the invalid_argument into a non-fatal failure lets the test go on and report the
    // message. Exceptions of other types still propagate.
    try {
        elements::Connect(from, fromPoint, to, toPoint, index);
    } catch (const std::invalid_argument& error) {
        ADD_FAILURE() << error.what();
    }
}

void SchemeHarness::Start()
{
    elements::TSchemeState::Instance().Start();
}

void SchemeHarness::Stop()
{
    elements::TSchemeState::Instance().Stop();
}

void SchemeHarness::Send(TElement& to, std::string_view input, TData value, std::uint16_t index)
{
    // Goes through a link built to the named input and index, so the element sees the same path a
    // real link gives. The value is this function's own copy, so the caller never sees changes the
    // element makes.
    elements::SendToLink(elements::LinkTo(to, input, index), value);
}

TData SchemeHarness::Ask(TElement& element, std::string_view value, std::uint16_t index)
{
    return elements::Ask(elements::LinkTo(element, value, index));
}

void EnsureQtApplication()
{
    // An application object made elsewhere, for example by the test binary itself, is reused as it
    // is.
    if (QCoreApplication::instance() != nullptr) {
        return;
    }
    // argc and argv are static because QCoreApplication keeps references to them for its whole
    // life.
    static int argc = 1;
    static char name[] = "elements_tests";
    static char* argv[] = {name, nullptr};
    // Lives until the process ends, for every test of the process.
    static QCoreApplication* application = new QCoreApplication(argc, argv);
    (void)application;
}

bool RunEventLoopUntil(const std::function<bool()>& done, std::chrono::milliseconds limit)
{
    EnsureQtApplication();
    // The deadline is taken before the first check, so time spent in done() and in event handlers
    // counts against the limit.
    QDeadlineTimer deadline(limit.count(), Qt::PreciseTimer);
    // Wakes the wait below every few milliseconds, so a condition that does
    // not come from an event (the time passed) is seen soon after it holds.
    QTimer wake;
    wake.setTimerType(Qt::PreciseTimer);
    wake.start(kPollMilliseconds);
    // done() is tested before the deadline, so a condition that already holds returns true even
    // with a zero limit.
    while (!done()) {
        if (deadline.hasExpired()) {
            return false;
        }
        // WaitForMoreEvents blocks until an event arrives. The wake timer supplies one at least
        // every 2 ms, so the loop keeps checking even when nothing else happens.
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    return true;
}

void RunEventLoopFor(std::chrono::milliseconds duration)
{
    // A condition that never holds runs the loop until the deadline; the false result is ignored.
    RunEventLoopUntil([] { return false; }, duration);
}

} // namespace schemetest
