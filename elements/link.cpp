/*
 * Holds the process-wide dispatch switch and the start hooks, and delivers values along links.
 * SendToLink runs a handler, then follows any ForwardValue request in a loop instead of recursing.
 * The Send helpers and Ask wrap fresh records around it. The Read helpers choose between a
 * connected data link, the incoming value and a default. Nothing is delivered until Start turns
 * dispatch on.
 */
#include "elements/link.h"

#include <algorithm>
#include <utility>

namespace elements {

TSchemeState& TSchemeState::Instance()
{
    static TSchemeState state;
    return state;
}

void TSchemeState::Start()
{
    dispatchEnabled_ = true;
    // A hook may register another; that one runs too, after the others.
    for (std::size_t i = 0; i < startHooks_.size(); ++i) {
        // The hook is copied because the vector may reallocate while it runs.
        const TStartHook hook = startHooks_[i];
        hook.Routine(*hook.Element);
    }
    startHooks_.clear();
}

void TSchemeState::AddStartHook(TStartRoutine routine, TElement& element)
{
    startHooks_.push_back({routine, &element});
}

void TSchemeState::RemoveStartHooks(const TElement& element)
{
    std::erase_if(startHooks_, [&element](const TStartHook& hook) { return hook.Element == &element; });
}

void TSchemeState::Reset()
{
    dispatchEnabled_ = false;
    startHooks_.clear();
}

void SendToLink(const TEventLink& link, TData& value)
{
    if (!TSchemeState::Instance().DispatchEnabled()) {
        return;
    }
    const TEventLink* current = &link;
    // Example: A's handler calls ForwardValue(value, outB, x); the loop then calls outB's handler
    // with x, so the stack depth stays the same however long the chain is.
    while (current != nullptr && current->IsConnected()) {
        current->Handler(*current->Target, value, current->Index);
        // A handler that does not forward ends the chain here.
        if ((value.Tag & ForwardFlag) == 0) {
            break;
        }
        // The flag and the link are cleared before the next handler runs, so that handler forwards
        // only if it calls ForwardValue itself.
        value.Tag &= static_cast<std::uint8_t>(~ForwardFlag);
        current = std::exchange(value.ForwardLink, nullptr);
    }
}

void ForwardValue(TData& value, const TEventLink& output, TData next)
{
    value = std::move(next);
    // The flag and the link are set after the move so that next's own fields do not overwrite
    // them.
    value.Tag |= ForwardFlag;
    value.ForwardLink = &output;
}

void SendNone(const TEventLink& output)
{
    TData value;
    SendToLink(output, value);
}

void SendInt(const TEventLink& output, std::int32_t number)
{
    TData value = TData::Int(number);
    SendToLink(output, value);
}

void SendText(const TEventLink& output, std::string text)
{
    TData value = TData::Text(std::move(text));
    SendToLink(output, value);
}

void SendReal(const TEventLink& output, double number)
{
    TData value = TData::Real(number);
    SendToLink(output, value);
}

void SendBitmap(const TEventLink& output, picture::TRasterBitmap* bitmap)
{
    TData value = TData::Bitmap(bitmap);
    SendToLink(output, value);
}

TData Ask(const TEventLink& link)
{
    TData answer;
    SendToLink(link, answer);
    return answer;
}

std::string ReadText(TData& value, const TEventLink& link, const std::string& fallback)
{
    // A connected link wins even when its answer is vkNone.
    if (link.IsConnected()) {
        return ValueToText(Ask(link));
    }
    // Example: with fallback "a.bmp", an incoming text value is left alone and "a.bmp" is
    // returned; with an empty fallback the value is taken and cleared.
    if (fallback.empty() && !value.IsNone()) {
        std::string text = ValueToText(value);
        value = TData();
        return text;
    }
    return fallback;
}

std::int32_t ReadInt(TData& value, const TEventLink& link, std::int32_t fallback)
{
    if (link.IsConnected()) {
        return ValueToInt(Ask(link));
    }
    if (fallback == 0 && !value.IsNone()) {
        const std::int32_t number = ValueToInt(value);
        value = TData();
        return number;
    }
    return fallback;
}

TData ReadValue(TData& value, const TEventLink& link, const TData& fallback)
{
    if (link.IsConnected()) {
        return Ask(link);
    }
    // Only a vkNone fallback lets the incoming value through, and it is moved out, leaving vkNone
    // behind.
    if (fallback.IsNone()) {
        return std::exchange(value, TData());
    }
    return fallback;
}

picture::TRasterBitmap* ReadBitmap(TData& value, const TEventLink& link)
{
    if (link.IsConnected()) {
        return ValueToBitmap(Ask(link));
    }
    // Any other kind yields null without consuming the value.
    if (value.Kind() == vkBitmap) {
        return std::exchange(value, TData()).ObjectRef;
    }
    return nullptr;
}

} // namespace elements

