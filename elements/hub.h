#pragma once
// THIHub: sends what arrives on each of its outputs in turn.

#include "elements/element.h"

#include <cstdint>
#include <vector>

namespace elements {

// Points: input doIn (numbered, all alike); outputs onOut1 … onOutN.
class THIHub final : public TElement {
public:
    explicit THIHub(std::uint8_t outCount);

    // Sends a fresh copy of the value on onOut1, onOut2, … in that order,
    // skipping unconnected ones; the value itself is left as it arrived.
    void DoIn(TData& value);

    const char* ClassName() const override { return "THIHub"; }
    std::vector<TPoint> Points() override;

    // How many inputs the scheme uses; informational only.
    int InCount = 1;
    // onOut[0] is onOut1.
    std::vector<TEventLink> onOut;
};

} // namespace elements
