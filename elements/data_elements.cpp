/*
 * Each handler here reads, copies or forwards a TData unchanged, and each Points list names those
 * handlers and link fields for Connect and LinkTo.
 */
#include "elements/data_elements.h"

namespace elements {

void THIDoData::DoSend(TData& value)
{
    value = TData();
    TData result = ReadValue(value, Source, FixedValue);
    ForwardValue(value, onSent, std::move(result));
}

std::vector<TPoint> THIDoData::Points()
{
    return {InputPoint("doSend", Route<&THIDoData::DoSend>), OutputPoint("onSent", onSent),
            DataLinkPoint("Source", Source)};
}

void THIGetData::OfferValue(TData& value)
{
    value = Ask(Source);
}

std::vector<TPoint> THIGetData::Points()
{
    return {DataLinkPoint("Source", Source), ValuePoint("Value", Route<&THIGetData::OfferValue>)};
}

void THIMemory::DoStore(TData& value)
{
    // The copy is stored before forwarding, so a handler further down the chain that asks
    // OfferValue already sees the new value.
    value_ = value;
    ForwardValue(value, onStored, value_);
}

void THIMemory::OfferValue(TData& value)
{
    value = value_;
}

std::vector<TPoint> THIMemory::Points()
{
    return {InputPoint("doStore", Route<&THIMemory::DoStore>), OutputPoint("onStored", onStored),
            ValuePoint("Value", Route<&THIMemory::OfferValue>)};
}

} // namespace elements
