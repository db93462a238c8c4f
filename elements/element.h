#pragma once
// TElement, the common base of all elements, and the points by which a scheme
// connects them: every element lists its input points, output points, data
// links and offered values by name, and Connect stores a link between two of them.

#include "elements/link.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace elements {

enum class TPointKind : std::uint8_t {
    Input,    // doSomething: a routine that receives a value
    Output,   // onSomething: a link to another element's input point
    DataLink, // a link through which the element asks for a value
    Value,    // a routine that answers a data link by filling the record it is given
};

// One named point. Inputs and offered values carry the routine; outputs and
// data links the link field of the element that a scheme stores a link in.
struct TPoint {
    std::string Name;
    TPointKind Kind;
    THandler Handler = nullptr;
    TEventLink* Link = nullptr;
};

TPoint InputPoint(std::string name, THandler handler);
TPoint ValuePoint(std::string name, THandler handler);
TPoint OutputPoint(std::string name, TEventLink& link);
TPoint DataLinkPoint(std::string name, TEventLink& link);

class TElement {
public:
    TElement() = default;
    TElement(const TElement&) = delete;
    TElement& operator=(const TElement&) = delete;
    // Drops any start hook the element registered.
    virtual ~TElement();

    virtual const char* ClassName() const = 0;
    // Every point of the element; links of outputs and data links point into the element.
    virtual std::vector<TPoint> Points() = 0;
};

namespace detail {
template <class Method>
struct MethodClass;
template <class Element, class Result, class... Args>
struct MethodClass<Result (Element::*)(Args...)> {
    using Type = Element;
};
} // namespace detail

// The handler that calls a member routine of the target element:
// Route<&THIMemory::doStore>. The routine takes (TData&) or (TData&, std::uint16_t index).
template <auto Method>
void Route(TElement& target, TData& value, std::uint16_t index)
{
    using Element = typename detail::MethodClass<decltype(Method)>::Type;
    auto& element = static_cast<Element&>(target);
    if constexpr (std::is_invocable_v<decltype(Method), Element&, TData&, std::uint16_t>) {
        (element.*Method)(value, index);
    } else {
        (void)index;
        (element.*Method)(value);
    }
}

// The named point of an element; throws std::invalid_argument when it has none of that name.
TPoint FindPoint(TElement& element, std::string_view name);

// A link to an input point or offered value of `target`.
TEventLink LinkTo(TElement& target, std::string_view point, std::uint16_t index = 0);

// Stores in the output point or data link `fromPoint` of `from` a link to the
// input point (for an output) or offered value (for a data link) `toPoint` of
// `to`. Throws std::invalid_argument for an unknown name or points of kinds
// that do not go together, so a scheme with a misspelt point fails at once.
void Connect(TElement& from, std::string_view fromPoint, TElement& to, std::string_view toPoint,
             std::uint16_t index = 0);

// "prefix1", "prefix2", … for numbered points.
std::string NumberedName(std::string_view prefix, std::size_t number);

} // namespace elements
