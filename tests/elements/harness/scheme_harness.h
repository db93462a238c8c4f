#pragma once
// A small scheme for tests: create elements, set their properties, connect
// their points by name, start the scheme and see what arrives where.
//
//   SchemeHarness h;
//   auto& hub = h.Add<THIHub>(2);
//   auto& seen = h.Probe("seen");
//   h.Connect(hub, "onOut2", seen, "doIn");
//   h.Start();
//   h.Send(hub, "doIn", TData::Text("a"));
//   EXPECT_THAT(h.Log(), ElementsAre(R"(seen: text "a")"));

#include "elements/element.h"
#include "platform/gdi_types.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace schemetest {

using elements::TData;
using elements::TElement;

// What a probe saw of a bitmap while the call that carried it ran.
struct TBitmapSeen {
    int Width = 0;
    int Height = 0;
    bool Empty = true;
    std::string Diagnostic;
    // ReadPixel of every pixel, top row first; left empty for pictures above 64 × 64.
    std::vector<platform::COLORREF> Pixels;
};

struct TReceived {
    // As it arrived; its ObjectRef must not be followed after the call.
    TData Value;
    std::uint16_t Index = 0;
    // For a vkBitmap value that refers to a bitmap.
    std::optional<TBitmapSeen> Bitmap;
};

// "none", "int 5", "text \"cat\"", "real 2.5", "bitmap 2x1", "bitmap empty", "bitmap null".
std::string Describe(const TReceived& received);

class SchemeHarness;

// Records every value that arrives at its input point doIn (any input number).
class TProbe final : public TElement {
public:
    TProbe(SchemeHarness& harness, std::string label);

    void DoIn(TData& value, std::uint16_t index);

    const char* ClassName() const override { return "TProbe"; }
    std::vector<elements::TPoint> Points() override;

    const std::string& Label() const { return label_; }
    // elements::ValueToText of each value received, in order.
    std::vector<std::string> Texts() const;

    std::vector<TReceived> Received;
    // Runs after a value is recorded, inside the call that carried it.
    std::function<void(TData& value)> OnReceive;

private:
    SchemeHarness* harness_;
    std::string label_;
};

// Answers the data links connected to its value Value with a copy of Answer.
class TAnswer final : public TElement {
public:
    explicit TAnswer(TData answer) : Answer(std::move(answer)) {}

    void OfferValue(TData& value);

    const char* ClassName() const override { return "TAnswer"; }
    std::vector<elements::TPoint> Points() override;

    TData Answer;
    int TimesAsked = 0;
};

// Owns the elements of one test scheme. Construction leaves dispatch off and
// no start hooks pending; destruction stops the scheme and destroys the
// elements in creation order.
class SchemeHarness {
public:
    SchemeHarness();
    ~SchemeHarness();
    SchemeHarness(const SchemeHarness&) = delete;
    SchemeHarness& operator=(const SchemeHarness&) = delete;

    template <class Element, class... Args>
    Element& Add(Args&&... args)
    {
        auto element = std::make_unique<Element>(std::forward<Args>(args)...);
        Element& added = *element;
        elements_.push_back(std::move(element));
        return added;
    }

    TProbe& Probe(std::string label);
    TAnswer& Answer(TData answer);

    // elements::Connect; a wrong name fails the test with the reason.
    void Connect(TElement& from, std::string_view fromPoint, TElement& to, std::string_view toPoint,
                 std::uint16_t index = 0);

    // Dispatch on, then the start hooks in registration order.
    void Start();
    // Dispatch off.
    void Stop();

    // Sends a value to an input point of an element, as a link would.
    void Send(TElement& to, std::string_view input, TData value = {}, std::uint16_t index = 0);
    // Asks an element for a value it offers, as a data link would.
    TData Ask(TElement& element, std::string_view value, std::uint16_t index = 0);

    // Every value the probes received, in order, as "label: " + Describe.
    const std::vector<std::string>& Log() const { return log_; }

private:
    friend class TProbe;

    std::vector<std::unique_ptr<TElement>> elements_;
    std::vector<std::string> log_;
};

// The Qt application object the event loop and timers need; made once per process.
void EnsureQtApplication();
// Runs the event loop until `done` holds or `limit` has passed; returns whether `done` held.
bool RunEventLoopUntil(const std::function<bool()>& done, std::chrono::milliseconds limit);
// Runs the event loop for `duration`.
void RunEventLoopFor(std::chrono::milliseconds duration);

} // namespace schemetest
