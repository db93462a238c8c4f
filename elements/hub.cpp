/*
 * Fans each incoming value out to every connected numbered output.
 */
#include "elements/hub.h"

namespace elements {

THIHub::THIHub(std::uint8_t outCount) : onOut(outCount) {}

void THIHub::DoIn(TData& value)
{
    for (const TEventLink& output : onOut) {
        if (output.IsConnected()) {
            // Each output gets its own copy, so a receiver that consumes or changes it does not
            // affect the next one.
            TData copy = value;
            SendToLink(output, copy);
        }
    }
}

std::vector<TPoint> THIHub::Points()
{
    std::vector<TPoint> points{InputPoint("doIn", Route<&THIHub::DoIn>)};
    for (std::size_t i = 0; i < onOut.size(); ++i) {
        points.push_back(OutputPoint(NumberedName("onOut", i + 1), onOut[i]));
    }
    return points;
}

} // namespace elements
