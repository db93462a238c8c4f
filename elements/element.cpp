/*
 * Builds the named points an element exposes, looks them up by name and stores links between them.
 * FindPoint scans a fresh vector from Points() on every lookup. LinkTo and Connect check the point
 * kinds, then build a TEventLink from the target's handler, the target element and an index. Bad
 * names or kinds throw std::invalid_argument with a message naming the class, the point and its
 * kind.
 */
#include "elements/element.h"

#include <stdexcept>
#include <utility>

namespace elements {

namespace {

const char* KindName(TPointKind kind)
{
    switch (kind) {
    case TPointKind::Input:
        return "input point";
    case TPointKind::Output:
        return "output point";
    case TPointKind::DataLink:
        return "data link";
    case TPointKind::Value:
        return "offered value";
    }
    // Reached only for a value outside the enumerators, since the switch covers every named kind.
    return "point";
}

std::string Describe(const TElement& element, std::string_view point)
{
    return std::string(element.ClassName()) + "." + std::string(point);
}

} // namespace

TPoint InputPoint(std::string name, THandler handler)
{
    return {std::move(name), TPointKind::Input, handler, nullptr};
}

TPoint ValuePoint(std::string name, THandler handler)
{
    return {std::move(name), TPointKind::Value, handler, nullptr};
}

TPoint OutputPoint(std::string name, TEventLink& link)
{
    return {std::move(name), TPointKind::Output, nullptr, &link};
}

TPoint DataLinkPoint(std::string name, TEventLink& link)
{
    return {std::move(name), TPointKind::DataLink, nullptr, &link};
}

// Keeps the scheme state from holding start hooks for an element that is gone.
TElement::~TElement()
{
    TSchemeState::Instance().RemoveStartHooks(*this);
}

TPoint FindPoint(TElement& element, std::string_view name)
{
    for (TPoint& point : element.Points()) {
        if (point.Name == name) {
            // The temporary vector from Points() lives until the loop ends, so moving the match
            // out of it is allowed.
            return std::move(point);
        }
    }
    throw std::invalid_argument(Describe(element, name) + ": no such point");
}

TEventLink LinkTo(TElement& target, std::string_view point, std::uint16_t index)
{
    // Only the kind and the handler of the found point are used here; its Link is ignored.
    const TPoint found = FindPoint(target, point);
    if (found.Kind != TPointKind::Input && found.Kind != TPointKind::Value) {
        throw std::invalid_argument("cannot link to " + Describe(target, point) + " (" + KindName(found.Kind) +
                                    "): only input points and offered values take links");
    }
    return {found.Handler, &target, index};
}

void Connect(TElement& from, std::string_view fromPoint, TElement& to, std::string_view toPoint,
             std::uint16_t index)
{
    // Both lookups and the kind check come before the store, so any failure leaves the source link
    // as it was.
    const TPoint source = FindPoint(from, fromPoint);
    const TPoint target = FindPoint(to, toPoint);
    // Only two pairings are accepted: Output to Input, and DataLink to Value.
    const bool fits = (source.Kind == TPointKind::Output && target.Kind == TPointKind::Input) ||
                      (source.Kind == TPointKind::DataLink && target.Kind == TPointKind::Value);
    if (!fits) {
        throw std::invalid_argument("cannot connect " + Describe(from, fromPoint) + " (" + KindName(source.Kind) +
                                    ") to " + Describe(to, toPoint) + " (" + KindName(target.Kind) +
                                    "): outputs go to input points, data links to offered values");
    }
    *source.Link = {target.Handler, &to, index};
}

std::string NumberedName(std::string_view prefix, std::size_t number)
{
    // No separator is inserted: ("onEvent", 3) gives "onEvent3".
    return std::string(prefix) + std::to_string(number);
}

} // namespace elements
