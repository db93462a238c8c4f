#pragma once
// The elements that move values without changing them: THIDoData sends what
// its source gives, THIGetData shares one source, THIMemory keeps a value.

#include "elements/element.h"

namespace elements {

// Points: input doSend; output onSent; data link Source.
class THIDoData final : public TElement {
public:
    // Discards the incoming value and sends the answer of Source when it is
    // connected, else FixedValue, also when that is vkNone.
    void DoSend(TData& value);

    const char* ClassName() const override { return "THIDoData"; }
    std::vector<TPoint> Points() override;

    TData FixedValue;
    TEventLink onSent;
    TEventLink Source;
};

// Points: data link Source; offered value Value.
class THIGetData final : public TElement {
public:
    // Answers with what Source answers (vkNone when it is not connected).
    void OfferValue(TData& value);

    const char* ClassName() const override { return "THIGetData"; }
    std::vector<TPoint> Points() override;

    TEventLink Source;
};

// Points: input doStore; output onStored; offered value Value.
class THIMemory final : public TElement {
public:
    // Keeps a copy of the value and sends another copy on.
    void DoStore(TData& value);
    // Answers with a copy of the kept value.
    void OfferValue(TData& value);

    const char* ClassName() const override { return "THIMemory"; }
    std::vector<TPoint> Points() override;

    const TData& Value() const { return value_; }

    TEventLink onStored;

private:
    TData value_;
};

} // namespace elements
