/*
 * Maps each TRasterFormat enumerator to its own spelling for printing; the switch has no default,
 * so any other value falls through to "unknown".
 */
#include "cli/format_name.h"

namespace cli {

std::string_view RasterFormatName(picture::TRasterFormat format)
{
    using namespace picture;
    switch (format) {
    case rfDevice: return "rfDevice";
    case rf1Bit: return "rf1Bit";
    case rf4Bit: return "rf4Bit";
    case rf8Bit: return "rf8Bit";
    case rf16Bit555: return "rf16Bit555";
    case rf16Bit565: return "rf16Bit565";
    case rf24Bit: return "rf24Bit";
    case rf32Bit: return "rf32Bit";
    case rfOther: return "rfOther";
    }
    return "unknown";
}

} // namespace cli
