#pragma once
// Colour profiles installed with the system's colour data (packages
// colord-data and libgs-common) that tests embed in pictures or convert with;
// a test skips when the one it needs is missing.

#include <string>

namespace qvtest::icc {

inline const std::string kColord = "/usr/share/color/icc/colord/";
inline const std::string kGhostscript = "/usr/share/color/icc/ghostscript/";

inline const std::string kSrgb = "/usr/share/color/icc/colord/sRGB.icc";
inline const std::string kAdobeRgb = "/usr/share/color/icc/colord/AdobeRGB1998.icc";
// Red and green swapped: a conversion that changes much.
inline const std::string kSwapped = "/usr/share/color/icc/colord/SwappedRedAndGreen.icc";
inline const std::string kGrey = "/usr/share/color/icc/ghostscript/sgray.icc";
inline const std::string kCmyk = "/usr/share/color/icc/ghostscript/default_cmyk.icc";

} // namespace qvtest::icc
