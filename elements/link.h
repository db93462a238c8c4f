#pragma once
// Links between elements and the rules of dispatch: the link record, the
// scheme's dispatch switch and start hooks, sending along a link, passing a
// value on without nesting, and the readers every input routine uses.

#include "elements/data.h"

#include <cstdint>
#include <string>
#include <vector>

namespace elements {

class TElement;

// The input routine of a target element: the target, the value record (which
// an answering element fills) and the input number.
using THandler = void (*)(TElement& target, TData& value, std::uint16_t index);

// One connection from an output point or data link to an input routine. A
// link is connected when Handler is set; an unconnected link does nothing.
struct TEventLink {
    THandler Handler = nullptr;
    TElement* Target = nullptr;
    // Matters only to targets with several numbered inputs sharing one routine.
    std::uint16_t Index = 0;

    bool IsConnected() const { return Handler != nullptr; }
};

// A routine that runs once when the scheme starts, with the element that registered it.
using TStartRoutine = void (*)(TElement& element);

// The element layer's global state: whether links deliver, and the start hooks.
class TSchemeState {
public:
    // The one instance of the process.
    static TSchemeState& Instance();

    bool DispatchEnabled() const { return dispatchEnabled_; }
    // Turns dispatch on, then runs the start hooks once, in registration order.
    void Start();
    // Turns dispatch off; nothing travels along a link afterwards.
    void Stop() { dispatchEnabled_ = false; }

    void AddStartHook(TStartRoutine routine, TElement& element);
    // Drops the hooks of an element that goes away before the scheme starts.
    void RemoveStartHooks(const TElement& element);
    std::size_t PendingStartHooks() const { return startHooks_.size(); }

    // Dispatch off and no hooks: the state of a process before any scheme is built.
    void Reset();

private:
    struct TStartHook {
        TStartRoutine Routine;
        TElement* Element;
    };

    bool dispatchEnabled_ = false;
    std::vector<TStartHook> startHooks_;
};

// Calls the link's handler with the value. When the handler asks for its
// value to be passed on (ForwardValue), calls that output next, in this loop,
// so a chain of such elements does not nest. Does nothing while dispatch is off.
void SendToLink(const TEventLink& link, TData& value);

// For an input routine whose last act is to send `next` on `output`: stores it
// in the routine's value record for the dispatcher that called the routine.
void ForwardValue(TData& value, const TEventLink& output, TData next);

// Each sends a fresh value of its kind on the output.
void SendNone(const TEventLink& output);
void SendInt(const TEventLink& output, std::int32_t number);
void SendText(const TEventLink& output, std::string text);
void SendReal(const TEventLink& output, double number);
// The bitmap stays the sender's; it must outlive the call.
void SendBitmap(const TEventLink& output, picture::TRasterBitmap* bitmap);

// Asks through a data link: a fresh vkNone record that the answering element fills.
TData Ask(const TEventLink& link);

// The readers of an input routine's arguments. A connected link is asked and
// wins. Otherwise the incoming value serves only when the default is empty
// (ReadText, ReadValue) or 0 (ReadInt) and the value is not vkNone; the reader
// then consumes it (it becomes vkNone), so it serves at most one reader per call.
std::string ReadText(TData& value, const TEventLink& link, const std::string& fallback = {});
std::int32_t ReadInt(TData& value, const TEventLink& link, std::int32_t fallback = 0);
TData ReadValue(TData& value, const TEventLink& link, const TData& fallback = {});
// Unconnected: the bitmap of a vkBitmap value (consumed), else null.
picture::TRasterBitmap* ReadBitmap(TData& value, const TEventLink& link);

} // namespace elements
