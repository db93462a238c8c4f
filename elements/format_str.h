#pragma once
// THIFormatStr: fills the numbered placeholders %1, %2, … of a pattern.

#include "elements/element.h"

#include <string>
#include <vector>

namespace elements {

// Points: input doFormat; output onFormatted; data links Arg1 … ArgN.
class THIFormatStr final : public TElement {
public:
    explicit THIFormatStr(int argCount);

    // Scans Pattern from its first byte to its next to last: "%%" becomes "%";
    // "%n" with 1 <= n <= ArgCount (n read as a 16-bit number, wrapping) is
    // replaced by ReadText through Arg n, so the incoming value fills the first
    // placeholder whose link is unconnected. The inserted text is scanned again
    // unless SkipInserted is set. Anything else stays. Sends the result on onFormatted.
    void DoFormat(TData& value);

    const char* ClassName() const override { return "THIFormatStr"; }
    std::vector<TPoint> Points() override;

    int ArgCount() const { return static_cast<int>(Arg.size()); }

    std::string Pattern;
    bool SkipInserted = false;
    TEventLink onFormatted;
    // Arg[0] is Arg1.
    std::vector<TEventLink> Arg;
};

} // namespace elements
