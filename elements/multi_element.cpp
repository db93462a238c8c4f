/*
 * Joins a container element to its sub-scheme through an edge element. Values arriving at the
 * container's numbered inputs go out on the edge's matching onIn link. Data that the sub-scheme
 * asks of the edge is answered by asking the container's Data links. The edge registers itself
 * with its container when constructed and unregisters when destroyed.
 */
#include "elements/multi_element.h"

#include <utility>

namespace elements {

THIMultiElement::THIMultiElement(int dataCount) : Data(dataCount > 0 ? static_cast<std::size_t>(dataCount) : 0)
{
}

THIMultiElement::~THIMultiElement()
{
    subScheme_.reset();
}

void THIMultiElement::SetCreator(TCreator creator)
{
    // The old sub-scheme and its edge go before the creator runs; a null creator leaves no
    // sub-scheme.
    subScheme_.reset();
    if (creator) {
        subScheme_ = creator(*this);
    }
}

void THIMultiElement::DoIn(TData& value, std::uint16_t index)
{
    // With no edge, or an index at or beyond the edge's onIn count, the value is dropped.
    if (edge_ != nullptr && index < edge_->onIn.size()) {
        SendToLink(edge_->onIn[index], value);
    }
}

std::vector<TPoint> THIMultiElement::Points()
{
    std::vector<TPoint> points{InputPoint("doIn", Route<&THIMultiElement::DoIn>)};
    for (std::size_t i = 0; i < Data.size(); ++i) {
        points.push_back(DataLinkPoint(NumberedName("Data", i + 1), Data[i]));
    }
    return points;
}

THIEditMulti::THIEditMulti(THIMultiElement& container, int inputCount)
    : onIn(inputCount > 0 ? static_cast<std::size_t>(inputCount) : 0), container_(&container)
{
    container_->edge_ = this;
}

THIEditMulti::~THIEditMulti()
{
    // Clears the pointer only if this is still the registered edge, so a newer edge is left in
    // place.
    if (container_->edge_ == this) {
        container_->edge_ = nullptr;
    }
}

void THIEditMulti::OfferData(TData& value, std::uint16_t index)
{
    // Example: with two Data links, index 2 answers a fresh vkNone.
    value = index < container_->Data.size() ? Ask(container_->Data[index]) : TData();
}

std::vector<TPoint> THIEditMulti::Points()
{
    std::vector<TPoint> points{ValuePoint("Data", Route<&THIEditMulti::OfferData>)};
    for (std::size_t i = 0; i < onIn.size(); ++i) {
        // Numbered from 0, matching the container's input index rather than the names Data1 and
        // up.
        points.push_back(OutputPoint(NumberedName("onIn", i), onIn[i]));
    }
    return points;
}

} // namespace elements
