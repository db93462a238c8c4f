#pragma once
// THIMultiElement, the container of a sub-scheme, and THIEditMulti, the
// sub-scheme's edge through which values go in and data links reach out.

#include "elements/element.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace elements {

class THIEditMulti;

// What a container owns: the sub-scheme with its elements. Destroying it destroys them.
class TSubScheme {
public:
    TSubScheme() = default;
    TSubScheme(const TSubScheme&) = delete;
    TSubScheme& operator=(const TSubScheme&) = delete;
    virtual ~TSubScheme() = default;
};

// Points: input doIn (numbered from 0, all alike); data links Data1 … DataN.
class THIMultiElement final : public TElement {
public:
    // Builds the sub-scheme; its edge is made for this container. A creator
    // that needs a parent window captures it.
    using TCreator = std::function<std::unique_ptr<TSubScheme>(THIMultiElement& container)>;

    explicit THIMultiElement(int dataCount);
    ~THIMultiElement() override;

    // Builds the sub-scheme at once (replacing one built before).
    void SetCreator(TCreator creator);

    // A value arriving at input i goes to the edge's link i.
    void DoIn(TData& value, std::uint16_t index);

    const char* ClassName() const override { return "THIMultiElement"; }
    std::vector<TPoint> Points() override;

    TSubScheme* SubScheme() const { return subScheme_.get(); }

    // Data[0] is Data1, what the edge answers as its value 0.
    std::vector<TEventLink> Data;

private:
    friend class THIEditMulti;

    THIEditMulti* edge_ = nullptr;
    std::unique_ptr<TSubScheme> subScheme_;
};

// Points: outputs onIn0 … onIn(N-1), one per input of the container; offered
// value Data (numbered from 0): value j is the answer of the container's data link j.
class THIEditMulti final : public TElement {
public:
    THIEditMulti(THIMultiElement& container, int inputCount);
    ~THIEditMulti() override;

    void OfferData(TData& value, std::uint16_t index);

    const char* ClassName() const override { return "THIEditMulti"; }
    std::vector<TPoint> Points() override;

    // onIn[i] takes what arrives at the container's input i.
    std::vector<TEventLink> onIn;

private:
    THIMultiElement* container_;
};

} // namespace elements
